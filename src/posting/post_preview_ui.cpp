#include "posting/post_preview_ui.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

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
  Layout();
  Fit();
}

}  // namespace quillbay
