#include "posting/row_pictures_ui.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <optional>

#include "look/window_style_ui.h"
#include "posting/publishing_window_ui.h"
#include "publishing/post_picture.h"
#include "widgets/accessibility_ui.h"

namespace quillbay {
namespace {

constexpr int kWidth = 520;
constexpr int kThumbnailSide = 64;
const char* const kMissing = "нет описания";

std::optional<std::vector<std::string>>& NextPick() {
  static std::optional<std::vector<std::string>> next;
  return next;
}

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The file read as a network would take it (its header checked before any
// decoding), made small for the row; the notice when it cannot be used.
PictureOutcome ThumbnailOf(const std::string& path) {
  return PreparePictureFile(
      path, PictureLimits{.maxBytes = 200000, .maxPixels = kThumbnailSide * kThumbnailSide});
}

wxBitmap BitmapOf(const PostPicture& picture) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  wxMemoryInputStream stream(picture.bytes.data(), picture.bytes.size());
  wxImage image;
  if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY)) return wxBitmap();
  return wxBitmap(image);
}

std::string AltName(const std::string& name) { return "Описание картинки «" + name + "»"; }

}  // namespace

RowPicturesPanel::RowPicturesPanel(wxWindow* parent, std::size_t maxFiles, Changed changed)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "RowPictures"),
      maxFiles_(maxFiles),
      changed_(std::move(changed)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* head = new wxBoxSizer(wxHORIZONTAL);
  auto* caption = new wxStaticText(this, wxID_ANY, Utf8("картинка:"), wxDefaultPosition,
                                   wxDefaultSize, 0, "PictureSourceCaption");
  const wxString items[] = {Utf8("нет"), Utf8("картинка записи"), Utf8("свои файлы")};
  source_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, items, 0,
                         wxDefaultValidator, "PictureSource");
  source_->SetSelection(0);
  source_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSourceChosen(); });
  pick_ = new wxButton(this, wxID_ANY, Utf8("выбрать файлы…"), wxDefaultPosition, wxDefaultSize, 0,
                       wxDefaultValidator, "PickPictures");
  pick_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPick(); });
  head->Add(caption, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  head->Add(source_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  head->Add(pick_, 0, wxALIGN_CENTER_VERTICAL);
  column->Add(head, 0, wxEXPAND);
  entries_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                         "PictureEntries");
  entries_->SetSizer(new wxBoxSizer(wxVERTICAL));
  column->Add(entries_, 0, wxEXPAND);
  notice_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                             "PictureNotice");
  column->Add(notice_, 0, wxEXPAND | wxTOP, 4);
  SetSizer(column);
  LabelField(source_, caption, Utf8("картинка"));
  Rebuild();
}

void RowPicturesPanel::AnswerNextPick(std::vector<std::string> paths) {
  NextPick() = std::move(paths);
}

void RowPicturesPanel::SetMaxFiles(std::size_t maxFiles) {
  maxFiles_ = maxFiles;
  if (chosen_.files.size() <= maxFiles_) return;
  chosen_.files.resize(maxFiles_);
  thumbnails_.resize(maxFiles_);
  Rebuild();
  if (changed_) changed_(chosen_);
}

void RowPicturesPanel::ShowChosen(const RowPictures& chosen) {
  RowPictures shown{chosen.source, chosen.pageAlt, {}};
  thumbnails_.clear();
  std::string notices;
  for (const ChosenFile& file : chosen.files) {
    if (shown.files.size() >= maxFiles_) break;
    const PictureOutcome read = ThumbnailOf(file.path);
    if (!read.picture) {
      notices += (notices.empty() ? "" : "\n") + read.notice;
      continue;
    }
    shown.files.push_back(file);
    thumbnails_.push_back(BitmapOf(*read.picture));
  }
  const bool leftOut = shown.files.size() != chosen.files.size();
  chosen_ = std::move(shown);
  Tell(notices);
  Rebuild();
  if (leftOut && changed_) changed_(chosen_);
}

void RowPicturesPanel::AddFiles(const std::vector<std::string>& paths) {
  std::string notices;
  std::vector<std::string> over;
  for (const std::string& path : paths) {
    if (chosen_.files.size() >= maxFiles_) {
      over.push_back("«" + FileName(path) + "»");
      continue;
    }
    const PictureOutcome read = ThumbnailOf(path);
    if (!read.picture) {
      notices += (notices.empty() ? "" : "\n") + read.notice;
      continue;
    }
    chosen_.files.push_back({path, ""});
    thumbnails_.push_back(BitmapOf(*read.picture));
  }
  if (!over.empty()) {
    std::string names;
    for (const std::string& name : over) names += (names.empty() ? "" : ", ") + name;
    notices += std::string(notices.empty() ? "" : "\n") + "Сеть берёт не больше " +
               std::to_string(maxFiles_) + " картинок к посту; не добавлены: " + names +
               ". Уберите одну из выбранных, чтобы добавить другую.";
  }
  chosen_.source = PictureSource::kFiles;
  Tell(notices);
  Rebuild();
  if (changed_) changed_(chosen_);
}

void RowPicturesPanel::OnSourceChosen() {
  const int selected = source_->GetSelection();
  chosen_.source = selected == 1   ? PictureSource::kPage
                   : selected == 2 ? PictureSource::kFiles
                                   : PictureSource::kNone;
  Tell("");
  Rebuild();
  if (changed_) changed_(chosen_);
  if (chosen_.source == PictureSource::kFiles && chosen_.files.empty()) OnPick();
}

void RowPicturesPanel::OnPick() {
  std::vector<std::string> paths;
  if (NextPick()) {
    paths = std::move(*NextPick());
    NextPick().reset();
  } else {
    wxFileDialog dialog(this, Utf8("Картинки к посту"), wxEmptyString, wxEmptyString,
                        Utf8("Картинки (PNG, JPEG, WebP, GIF)|"
                             "*.png;*.PNG;*.jpg;*.JPG;*.jpeg;*.JPEG;*.webp;*.WEBP;*.gif;*.GIF"),
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    for (const wxString& path : chosen) paths.push_back(path.utf8_string());
  }
  if (!paths.empty()) AddFiles(paths);
}

void RowPicturesPanel::AddEntry(const std::string& name, const wxBitmap* thumbnail,
                                const std::string& alt,
                                std::function<void(const std::string&)> described,
                                std::function<void()> removed) {
  auto* line = new wxBoxSizer(wxHORIZONTAL);
  if (thumbnail && thumbnail->IsOk())
    line->Add(new wxStaticBitmap(entries_, wxID_ANY, *thumbnail, wxDefaultPosition,
                                 wxSize(kThumbnailSide, kThumbnailSide), 0, "PictureThumbnail"),
              0, wxALIGN_TOP | wxRIGHT, 8);
  auto* texts = new wxBoxSizer(wxVERTICAL);
  auto* named = new wxStaticText(entries_, wxID_ANY, Utf8(name), wxDefaultPosition, wxDefaultSize,
                                 0, "PictureName");
  named->Wrap(kWidth - kThumbnailSide - 16);
  auto* field = new wxTextCtrl(entries_, wxID_ANY, Utf8(alt), wxDefaultPosition,
                               wxSize(kWidth - kThumbnailSide - 16, 48),
                               wxTE_MULTILINE | wxTE_WORDWRAP, wxDefaultValidator, "PictureAlt");
  auto* missing = new wxStaticText(entries_, wxID_ANY, Utf8(kMissing), wxDefaultPosition,
                                   wxDefaultSize, 0, "PictureAltMissing");
  SetAccessibleName(field, Utf8(AltName(name)));
  const auto showMissing = [field, missing](bool empty) {
    missing->Show(empty);
    SetAccessibleDescription(field, empty ? Utf8(kMissing) : wxString());
  };
  showMissing(alt.empty());
  field->Bind(wxEVT_TEXT, [this, field, showMissing, described](wxCommandEvent&) {
    const std::string text = field->GetValue().utf8_string();
    showMissing(text.empty());
    described(text);
    Refit();
  });
  texts->Add(named, 0);
  texts->Add(field, 0, wxEXPAND | wxTOP, 2);
  texts->Add(missing, 0, wxTOP, 2);
  if (removed) {
    auto* remove = new wxButton(entries_, wxID_ANY, Utf8("убрать"), wxDefaultPosition,
                                wxDefaultSize, wxBU_EXACTFIT, wxDefaultValidator, "RemovePicture");
    SetAccessibleName(remove, Utf8("Убрать картинку «" + name + "»"));
    // The button goes with the entries it is among: not while its click is
    // handled.
    remove->Bind(wxEVT_BUTTON, [this, removed](wxCommandEvent&) { CallAfter(removed); });
    texts->Add(remove, 0, wxTOP, 2);
  }
  line->Add(texts, 1, wxEXPAND);
  entries_->GetSizer()->Add(line, 0, wxEXPAND | wxTOP, 6);
  altFields_.push_back(field);
  missing_.push_back(missing);
}

void RowPicturesPanel::Rebuild() {
  entries_->DestroyChildren();
  entries_->GetSizer()->Clear();
  altFields_.clear();
  missing_.clear();
  source_->SetSelection(static_cast<int>(chosen_.source));
  pick_->Show(chosen_.source == PictureSource::kFiles);
  pick_->Enable(chosen_.files.size() < maxFiles_);
  if (chosen_.source == PictureSource::kPage) {
    AddEntry("Картинка со страницы записи (og:image), та же, что у карточки", nullptr,
             chosen_.pageAlt,
             [this](const std::string& alt) {
               chosen_.pageAlt = alt;
               if (changed_) changed_(chosen_);
             },
             {});
  } else if (chosen_.source == PictureSource::kFiles) {
    for (std::size_t i = 0; i < chosen_.files.size(); ++i)
      AddEntry(
          FileName(chosen_.files[i].path), &thumbnails_[i], chosen_.files[i].alt,
          [this, i](const std::string& alt) {
            if (i >= chosen_.files.size()) return;
            chosen_.files[i].alt = alt;
            if (changed_) changed_(chosen_);
          },
          [this, i] {
            if (i >= chosen_.files.size()) return;
            chosen_.files.erase(chosen_.files.begin() + static_cast<std::ptrdiff_t>(i));
            thumbnails_.erase(thumbnails_.begin() + static_cast<std::ptrdiff_t>(i));
            Tell("");
            Rebuild();
            if (changed_) changed_(chosen_);
          });
  }
  entries_->Show(!altFields_.empty());
  Refit();
}

void RowPicturesPanel::Tell(const std::string& text) {
  notice_->SetLabelText(Utf8(text));
  notice_->Wrap(kWidth);
  notice_->Show(!text.empty());
  if (!text.empty()) Announce(notice_, Utf8(text));
  Refit();
}

void RowPicturesPanel::Refit() {
  entries_->Layout();
  Layout();
  // The row, and the window's column of rows, take the new height.
  if (GetParent()) GetParent()->Layout();
  if (auto* window = dynamic_cast<PublishingWindow*>(wxGetTopLevelParent(this)))
    window->RowsChanged();
}

}  // namespace quillbay
