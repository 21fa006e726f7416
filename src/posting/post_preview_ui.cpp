#include "posting/post_preview_ui.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "look/window_style_ui.h"
#include "widgets/accessibility_ui.h"
#include "widgets/dialog_buttons_ui.h"

namespace quillbay {
namespace {

constexpr int kWidth = 520;
const wxColour kOverColour(0xCE, 0x1E, 0x04);

wxStaticText* Line(wxWindow* parent, const char* name) {
  return new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                          name);
}

void SetLine(wxStaticText* line, const std::string& text) {
  line->SetLabelText(Utf8(text));
  line->Wrap(kWidth);
  line->Show(!text.empty());
}

ScreenRect ToScreenRect(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

// The usable part of the screen that shows `point`; the first screen's when
// none does (a place kept from a monitor that is gone).
wxRect ScreenArea(const wxPoint& point) {
  const int display = wxDisplay::GetFromPoint(point);
  return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
}

}  // namespace

PostPreview::PostPreview(wxWindow* parent, const PreviewLook& look, PostPreviewActions actions)
    : wxDialog(parent, wxID_ANY, Utf8(look.title), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, Utf8(look.name)),
      actions_(std::move(actions)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  account_ = Line(this, "PostAccount");
  column->Add(account_, 0, wxLEFT | wxRIGHT | wxTOP, 8);
  text_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kWidth, 200),
                         wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP, wxDefaultValidator,
                         "PostText");
  column->Add(text_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  count_ = Line(this, "PostCount");
  column->Add(count_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  card_ = Line(this, "LinkCard");
  column->Add(card_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  picture_ = Line(this, "CardPicture");
  column->Add(picture_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  auto* choiceRow = new wxBoxSizer(wxHORIZONTAL);
  choiceCaption_ = Line(this, "PostChoiceCaption");
  choice_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                         wxDefaultValidator, "PostChoice");
  choice_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
    if (actions_.chosen) actions_.chosen(event.GetSelection());
  });
  choiceRow->Add(choiceCaption_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  choiceRow->Add(choice_, 0, wxALIGN_CENTER_VERTICAL);
  column->Add(choiceRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  choiceCaption_->Hide();
  choice_->Hide();

  // A network's picture to be answered before the post goes again.
  captchaPicture_ = new wxStaticBitmap(this, wxID_ANY, wxBitmap(), wxDefaultPosition, wxDefaultSize,
                                       0, "CaptchaPicture");
  column->Add(captchaPicture_, 0, wxLEFT | wxRIGHT | wxTOP, 8);
  captchaCaption_ = Line(this, "CaptchaCaption");
  column->Add(captchaCaption_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  captchaField_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "CaptchaAnswer");
  column->Add(captchaField_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  captchaPicture_->Hide();
  captchaCaption_->Hide();
  captchaField_->Hide();

  notice_ = Line(this, "PublishNotice");
  column->Add(notice_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  auto* buttons = buttons_ = new wxBoxSizer(wxHORIZONTAL);
  publish_ = new wxButton(this, wxID_ANY, Utf8("опубликовать"), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "PublishPost");
  publish_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.publish) actions_.publish();
  });
  sharePage_ = new wxButton(this, wxID_ANY, Utf8("открыть страницу"), wxDefaultPosition,
                            wxDefaultSize, 0, wxDefaultValidator, "OpenSharePage");
  sharePage_->SetToolTip(Utf8(look.shareTip));
  sharePage_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.openSharePage) actions_.openSharePage();
  });
  accounts_ = new wxButton(this, wxID_ANY, Utf8("учётные записи"), wxDefaultPosition, wxDefaultSize,
                           0, wxDefaultValidator, "PreviewAccounts");
  accounts_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.openAccounts) actions_.openAccounts();
  });
  accounts_->Hide();
  buttons->Add(publish_, 0, wxRIGHT, 8);
  buttons->Add(sharePage_, 0, wxRIGHT, 8);
  buttons->Add(accounts_, 0, wxRIGHT, 8);
  AddCloseButton(*this, *buttons);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
  fitted_ = GetSize();
  // Asked now: the owner is gone by the time its previews are destroyed with
  // it.
  if (const auto* owner = dynamic_cast<const PreviewOwner*>(parent))
    places_ = owner->PreviewPlaces();
  if (places_) kept_ = places_->Load(look.name);
}

PostPreview::~PostPreview() {
  // Closing the main window takes its previews with it.
  if (IsShown()) Remember();
}

bool PostPreview::Show(bool show) {
  if (show && !IsShown()) Place();
  if (!show && IsShown()) Remember();
  return wxDialog::Show(show);
}

void PostPreview::Place() {
  wxRect place;
  if (kept_) {
    const wxSize best = GetBestSize();
    place = wxRect(kept_->x, kept_->y, std::max(kept_->width.value_or(0), best.x),
                   std::max(kept_->height.value_or(0), best.y));
    if (!kept_->width) place.SetSize(fitted_);
    const ScreenRect within = WithinScreen(
        ToScreenRect(place), ToScreenRect(ScreenArea(place.GetPosition() + place.GetSize() / 2)));
    place = wxRect(within.x, within.y, within.width, within.height);
  } else {
    wxWindow* parent = GetParent();
    if (!parent) return;
    const wxRect window = parent->GetScreenRect();
    const auto* owner = dynamic_cast<const PreviewOwner*>(parent);
    // Without an owner to say where its fields are, the whole window is
    // what the preview leaves uncovered.
    const wxRect fields = owner ? owner->FieldsScreenRect() : window;
    const wxSize size = GetSize();
    const ScreenRect beside = PlaceBesideWindow(
        ToScreenRect(window), ToScreenRect(fields),
        ToScreenRect(ScreenArea(window.GetPosition() + window.GetSize() / 2)), size.x, size.y);
    place = wxRect(beside.x, beside.y, beside.width, beside.height);
  }
  SetSize(place);
}

void PostPreview::Remember() {
  const wxRect now = GetRect();
  PreviewPlace place{now.x, now.y};
  // A size other than the content's own is the user's: it is kept too.
  if (now.GetSize() != fitted_) {
    place.width = now.width;
    place.height = now.height;
  } else if (kept_ && kept_->width) {
    place.width = kept_->width;
    place.height = kept_->height;
  }
  kept_ = place;
  if (places_) places_->Save(GetName().utf8_string(), place);
}

void PostPreview::ShowPost(const PreviewContent& content) {
  account_->SetLabelText(Utf8(content.account));
  text_->ChangeValue(Utf8(content.text));
  SetLine(card_, content.card);
  SetLine(picture_, content.picture);
  ShowCount(content.count, content.fits);
  Tell(fits_ ? std::string() : content.tooLong);
  AllowPublishing(true);
}

void PostPreview::ShowCount(const std::string& count, bool fits) {
  fits_ = fits;
  count_->SetLabelText(Utf8(count));
  count_->SetForegroundColour(fits_ ? GetForegroundColour() : kOverColour);
  count_->Wrap(kWidth);
  Refit();
}

void PostPreview::ShowPicture(const std::string& text) {
  SetLine(picture_, text);
  Refit();
}

void PostPreview::OfferChoice(const std::string& caption, const std::vector<std::string>& items,
                              int selected) {
  choiceCaption_->SetLabelText(Utf8(caption));
  choice_->Clear();
  for (const std::string& item : items) choice_->Append(Utf8(item));
  choice_->SetSelection(selected);
  SetAccessibleName(choice_, Utf8(caption));
  choiceCaption_->Show();
  choice_->Show();
  Refit();
}

void PostPreview::AskCaptcha(const wxImage& picture, const std::string& caption) {
  captchaPicture_->SetBitmap(picture.IsOk() ? wxBitmap(picture) : wxBitmap());
  captchaPicture_->Show(picture.IsOk());
  captchaCaption_->SetLabelText(Utf8(caption));
  captchaCaption_->Show();
  SetAccessibleName(captchaField_, Utf8(caption));
  captchaField_->ChangeValue(wxEmptyString);
  captchaField_->Show();
  Refit();
  captchaField_->SetFocus();
}

void PostPreview::HideCaptcha() {
  if (!captchaField_->IsShown()) return;
  captchaPicture_->Hide();
  captchaCaption_->Hide();
  captchaField_->Hide();
  Refit();
}

std::string PostPreview::CaptchaAnswer() const {
  return captchaField_->IsShown() ? captchaField_->GetValue().Strip(wxString::both).utf8_string()
                                  : std::string();
}

void PostPreview::AllowPublishing(bool allowed) {
  publish_->Enable(allowed && fits_);
  choice_->Enable(allowed);
}

void PostPreview::Tell(const std::string& text, bool accounts) {
  noticeText_ = text;
  notice_->SetLabelText(Utf8(text));
  notice_->Wrap(kWidth);
  accounts_->Show(accounts);
  if (!text.empty()) Announce(this, Utf8(text));
  Refit();
}

wxButton* PostPreview::AddButton(const std::string& label, const std::string& name,
                                 const std::string& tooltip, std::function<void()> action) {
  auto* button = new wxButton(this, wxID_ANY, Utf8(label), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, Utf8(name));
  if (!tooltip.empty()) button->SetToolTip(Utf8(tooltip));
  button->Bind(wxEVT_BUTTON, [action = std::move(action)](wxCommandEvent&) {
    if (action) action();
  });
  button->Hide();
  // Before "учётные записи", the stretch and "Закрыть".
  buttons_->Insert(buttons_->GetItemCount() - 3, button, 0, wxRIGHT, 8);
  return button;
}

void PostPreview::ShowButton(wxButton* button, bool shown) {
  if (!button || button->IsShown() == shown) return;
  button->Show(shown);
  Refit();
}

void PostPreview::Refit() {
  const wxRect before = GetRect();
  Layout();
  if (kept_ && kept_->width) {
    // The size the user gave it stays, as long as the content fits in it.
    const wxSize best = GetBestSize();
    SetSize(std::max(*kept_->width, best.x), std::max(*kept_->height, best.y));
  } else {
    Fit();
  }
  fitted_ = GetSize();
  // A preview above the fields grows downwards as its lines come (the card's
  // picture found or not): it grows upwards instead, to stay clear of them.
  const auto* owner = dynamic_cast<const PreviewOwner*>(GetParent());
  const int growth = fitted_.y - before.height;
  if (!IsShown() || !owner || growth <= 0) return;
  const wxRect fields = owner->FieldsScreenRect();
  const wxRect after = GetRect();
  if (before.Intersects(fields) || !after.Intersects(fields)) return;
  const wxRect screen = ScreenArea(after.GetPosition());
  Move(after.x, std::max(screen.y, after.y - growth));
}

}  // namespace quillbay
