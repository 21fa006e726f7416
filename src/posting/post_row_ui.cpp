#include "posting/post_row_ui.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "look/window_style_ui.h"
#include "posting/publishing_window_ui.h"
#include "publishing/schedule_times.h"
#include "widgets/accessibility_ui.h"

namespace quillbay {
namespace {

constexpr int kWidth = 520;
const wxColour kOverColour(0xCE, 0x1E, 0x04);

wxStaticText* Line(wxWindow* parent, const char* name) {
  return new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                          name);
}

wxButton* Button(wxWindow* parent, const char* label, const char* name) {
  return new wxButton(parent, wxID_ANY, Utf8(label), wxDefaultPosition, wxDefaultSize, 0,
                      wxDefaultValidator, name);
}

}  // namespace

PostRow::PostRow(wxWindow* parent, const RowLook& look, PostRowActions actions)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_THEME,
              Utf8(look.name)),
      id_(look.id),
      title_(look.title),
      actions_(std::move(actions)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* head = new wxBoxSizer(wxHORIZONTAL);
  tick_ = new wxCheckBox(this, wxID_ANY, Utf8(look.title), wxDefaultPosition, wxDefaultSize, 0,
                         wxDefaultValidator, "RowTick");
  tick_->SetValue(true);
  tick_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    ShowStateLine();
    if (actions_.ticked) actions_.ticked();
  });
  stateLine_ = Line(this, "RowState");
  link_ = new wxHyperlinkCtrl(this, wxID_ANY, " ", " ", wxDefaultPosition, wxDefaultSize,
                              wxHL_DEFAULT_STYLE, "PostLink");
  // The post opens in the program's view, where the user is signed in, not
  // in the desktop's browser.
  link_->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent& event) {
    if (actions_.openLink) actions_.openLink(event.GetURL().utf8_string());
  });
  link_->Hide();
  head->Add(tick_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  head->Add(stateLine_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  head->Add(link_, 0, wxALIGN_CENTER_VERTICAL);
  column->Add(head, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  account_ = Line(this, "PostAccount");
  column->Add(account_, 0, wxLEFT | wxRIGHT | wxTOP, 8);
  const bool editable = static_cast<bool>(actions_.edited);
  text_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kWidth, 120),
                         wxTE_MULTILINE | wxTE_WORDWRAP | (editable ? 0 : wxTE_READONLY),
                         wxDefaultValidator, "PostText");
  text_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    if (actions_.edited) actions_.edited(text_->GetValue().utf8_string());
  });
  column->Add(text_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  auto* countRow = new wxBoxSizer(wxHORIZONTAL);
  count_ = Line(this, "PostCount");
  revert_ = Button(this, "как было", "RevertText");
  revert_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.revert) actions_.revert();
  });
  revert_->Hide();
  countRow->Add(count_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  countRow->Add(revert_, 0, wxALIGN_CENTER_VERTICAL);
  column->Add(countRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  // A text too long for one post, offered as a thread beside its count.
  auto* threadSizer = new wxBoxSizer(wxVERTICAL);
  threadTick_ = new wxCheckBox(this, wxID_ANY, Utf8("цепочкой"), wxDefaultPosition, wxDefaultSize,
                               0, wxDefaultValidator, "AsThread");
  threadTick_->SetToolTip(
      Utf8("Отправить текст целиком несколькими постами, каждый ответом на "
           "предыдущий"));
  threadTick_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    threadParts_->Show(threadTick_->GetValue());
    if (threadChosen_) threadChosen_(threadTick_->GetValue());
    Refit();
  });
  threadParts_ = Line(this, "ThreadParts");
  threadSizer->Add(threadTick_, 0, wxTOP, 4);
  threadSizer->Add(threadParts_, 0, wxEXPAND | wxTOP, 4);
  column->Add(threadSizer, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  threadTick_->Hide();
  threadParts_->Hide();

  cardArea_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "CardArea");
  cardArea_->SetSizer(new wxBoxSizer(wxVERTICAL));
  column->Add(cardArea_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  card_ = new LinkCardView(cardArea_);
  card_->SetHeightChanged([this] { Refit(); });
  cardArea_->GetSizer()->Add(card_, 0, wxEXPAND);
  cardArea_->Hide();
  // The pictures that go with the post, apart from the card's.
  picturesSizer_ = new wxBoxSizer(wxVERTICAL);
  column->Add(picturesSizer_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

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

  buttons_ = new wxBoxSizer(wxHORIZONTAL);
  retry_ = Button(this, "повторить", "RetryPost");
  retry_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.publish) actions_.publish();
  });
  retry_->Hide();
  sharePage_ = Button(this, "открыть страницу", "OpenSharePage");
  sharePage_->SetToolTip(Utf8(look.shareTip));
  sharePage_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.openSharePage) actions_.openSharePage();
  });
  accounts_ = Button(this, "учётные записи", "PreviewAccounts");
  accounts_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.openAccounts) actions_.openAccounts();
  });
  accounts_->Hide();
  schedule_ = Button(this, "опубликовать в…", "ScheduleRow");
  schedule_->SetToolTip(Utf8("Только этот пост — в дату и время, выбранные внизу окна."));
  schedule_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.schedule) actions_.schedule();
  });
  schedule_->Show(static_cast<bool>(actions_.schedule));
  buttons_->Add(retry_, 0, wxRIGHT, 8);
  buttons_->Add(schedule_, 0, wxRIGHT, 8);
  buttons_->Add(sharePage_, 0, wxRIGHT, 8);
  buttons_->Add(accounts_, 0, wxRIGHT, 8);
  column->Add(buttons_, 0, wxEXPAND | wxALL, 8);
  SetSizer(column);
  ShowStateLine();
}

bool PostRow::Show(bool show) {
  const bool changed = wxPanel::Show(show);
  if (changed) Refit();
  return changed;
}

void PostRow::ShowPost(const RowContent& content) {
  account_->SetLabelText(Utf8(content.account));
  text_->ChangeValue(Utf8(content.text));
  state_ = RowState::kReady;
  postedAt_.clear();
  postedDetail_.clear();
  tick_->SetValue(true);
  ShowWritten(content.written);
  ShowCount(content.count, content.fits);
  Tell(fits_ ? std::string() : content.tooLong);
  AllowPublishing(true);
}

void PostRow::ShowCount(const std::string& count, bool fits) {
  fits_ = fits;
  countText_ = count;
  count_->SetLabelText(Utf8(count));
  count_->SetForegroundColour(fits_ ? GetForegroundColour() : kOverColour);
  count_->Wrap(kWidth);
  ShowStateLine();
  Refit();
}

void PostRow::ShowWritten(bool written) {
  written_ = written;
  const bool shown = actions_.revert && written_ && state_ != RowState::kPosted;
  if (revert_->IsShown() == shown) return;
  revert_->Show(shown);
  Refit();
}

void PostRow::ShowCard(const LinkCardContent& card) {
  card_->ShowCard(card);
  cardArea_->Show();
  cardArea_->Layout();
  Refit();
}

void PostRow::OfferThread(std::function<void(bool)> chosen) { threadChosen_ = std::move(chosen); }

void PostRow::ShowThread(bool offered, const std::vector<std::string>& parts) {
  if (!offered) threadTick_->SetValue(false);
  threadTick_->Show(offered && threadChosen_);
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "\n\n") + part;
  threadParts_->SetLabelText(Utf8(text));
  threadParts_->Wrap(kWidth);
  threadParts_->Show(AsThread() && !text.empty());
  Refit();
}

bool PostRow::AsThread() const { return threadTick_->IsShown() && threadTick_->GetValue(); }

RowPicturesPanel* PostRow::OfferPictures(std::size_t maxFiles, RowPicturesPanel::Changed changed) {
  if (!pictures_) {
    pictures_ = new RowPicturesPanel(this, maxFiles, std::move(changed));
    picturesSizer_->Add(pictures_, 0, wxEXPAND | wxTOP, 8);
    Refit();
  }
  return pictures_;
}

void PostRow::OfferChoice(const std::string& caption, const std::vector<std::string>& items,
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

void PostRow::AskCaptcha(const wxImage& picture, const std::string& caption) {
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

void PostRow::HideCaptcha() {
  if (!captchaField_->IsShown()) return;
  captchaPicture_->Hide();
  captchaCaption_->Hide();
  captchaField_->Hide();
  Refit();
}

std::string PostRow::CaptchaAnswer() const {
  return captchaField_->IsShown() ? captchaField_->GetValue().Strip(wxString::both).utf8_string()
                                  : std::string();
}

void PostRow::AllowPublishing(bool allowed) {
  allowed_ = allowed;
  retry_->Enable(allowed && fits_);
  schedule_->Enable(allowed && fits_);
  choice_->Enable(allowed);
  ShowStateLine();
}

void PostRow::ShowState(RowState state, const std::string& link, std::int64_t time) {
  state_ = state;
  postedAt_.clear();
  if (state == RowState::kPosted) {
    if (time > 0) postedAt_ = wxDateTime(static_cast<time_t>(time)).Format("%H:%M").utf8_string();
    tick_->SetValue(false);
    if (!link.empty()) {
      link_->SetURL(Utf8(link));
      link_->SetLabel(wxControl::EscapeMnemonics(Utf8(link)));
      // wx hands GTK the label with "_" doubled, as for a mnemonic, and the
      // link button shows both unless it reads underlines.
      gtk_button_set_use_underline(GTK_BUTTON(link_->GetHandle()), TRUE);
    }
  }
  link_->Show(state == RowState::kPosted && !link.empty());
  retry_->Show(state == RowState::kFailed);
  ShowWritten(written_);
  ShowStateLine();
  Refit();
}

void PostRow::ShowScheduled(std::int64_t due, bool serverKeeps) {
  scheduledLine_ = ScheduledLine(due, serverKeeps);
  tick_->SetValue(false);
  AllowPublishing(false);
  ShowState(RowState::kScheduled);
}

bool PostRow::Ticked() const { return tick_->GetValue(); }

void PostRow::SetTicked(bool ticked) {
  tick_->SetValue(ticked);
  ShowStateLine();
}

void PostRow::ShowStateLine() {
  std::string line;
  switch (state_) {
    case RowState::kReady:
      if (!allowed_ || !fits_)
        line = "не может быть отправлен";
      else if (Ticked())
        line = "ждёт";
      break;
    case RowState::kSending:
      line = "отправляется…";
      break;
    case RowState::kPosted:
      line = postedAt_.empty() ? "опубликовано" : "опубликовано " + postedAt_;
      if (!postedDetail_.empty()) line += ", " + postedDetail_;
      break;
    case RowState::kFailed:
      line = "не опубликовано";
      break;
    case RowState::kScheduled:
      line = scheduledLine_;
      break;
  }
  stateLine_->SetLabelText(Utf8(line));
  const wxString accessible = AccessibleText();
  SetAccessibleName(this, accessible);
  SetAccessibleName(tick_, accessible);
}

wxString PostRow::AccessibleText() const {
  wxString text = Utf8(title_);
  const wxString state = stateLine_->GetLabelText();
  if (!state.empty()) text += ", " + state;
  if (!countText_.empty()) text += ". " + Utf8(countText_);
  return text;
}

void PostRow::Tell(const std::string& text, bool accounts) {
  noticeText_ = text;
  notice_->SetLabelText(Utf8(text));
  notice_->Wrap(kWidth);
  notice_->Show(!text.empty());
  accounts_->Show(accounts);
  if (!text.empty()) Announce(notice_, Utf8(text));
  Refit();
}

wxButton* PostRow::AddButton(const std::string& label, const std::string& name,
                             const std::string& tooltip, std::function<void()> action) {
  auto* button = new wxButton(this, wxID_ANY, Utf8(label), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, Utf8(name));
  if (!tooltip.empty()) button->SetToolTip(Utf8(tooltip));
  button->Bind(wxEVT_BUTTON, [action = std::move(action)](wxCommandEvent&) {
    if (action) action();
  });
  button->Hide();
  // Before "учётные записи".
  buttons_->Insert(buttons_->GetItemCount() - 1, button, 0, wxRIGHT, 8);
  return button;
}

void PostRow::ShowButton(wxButton* button, bool shown) {
  if (!button || button->IsShown() == shown) return;
  button->Show(shown);
  Refit();
}

void PostRow::Refit() {
  Layout();
  if (auto* window = dynamic_cast<PublishingWindow*>(wxGetTopLevelParent(this)))
    window->RowsChanged();
}

}  // namespace quillbay
