#include "posting/bluesky_preview_ui.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "look/window_style_ui.h"
#include "publishing/bluesky_post.h"
#include "widgets/accessibility_ui.h"

namespace quillbay {
namespace {

constexpr int kWidth = 520;
const wxColour kOverColour(0xCE, 0x1E, 0x04);

wxStaticText* Line(wxWindow* parent, const char* name) {
  return new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                          name);
}

}  // namespace

std::string CountText(const BlueskyPost& post) {
  const auto left = static_cast<long>(kPostGraphemeLimit) - static_cast<long>(post.graphemes);
  std::string text = left >= 0 ? "Осталось " + std::to_string(left) + " знаков из " +
                                     std::to_string(kPostGraphemeLimit)
                               : "Лишних знаков: " + std::to_string(-left) + " (можно " +
                                     std::to_string(kPostGraphemeLimit) + ")";
  text += "; " + std::to_string(post.bytes) + " байт из " + std::to_string(kPostByteLimit) + ".";
  if (!post.tags.empty()) {
    text += " Теги, не вошедшие в текст, уходят с постом отдельно:";
    for (const std::string& tag : post.tags) text += " " + tag + ";";
    text.back() = '.';
  }
  return text;
}

std::string CardText(const BlueskyPost& post) {
  if (post.card.url.empty()) return "Карточка ссылки: нет (в поле URL нет адреса).";
  return "Карточка ссылки: " + post.card.url + "\nЗаголовок: " + post.card.title +
         "\nОписание: " + post.card.description;
}

BlueskyPreview::BlueskyPreview(wxWindow* parent, BlueskyPreviewActions actions)
    : wxDialog(parent, wxID_ANY, Utf8("Bluesky: пост"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "BlueskyPreview"),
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
  notice_ = Line(this, "PublishNotice");
  column->Add(notice_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  publish_ = new wxButton(this, wxID_ANY, Utf8("опубликовать"), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "PublishPost");
  publish_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.publish) actions_.publish();
  });
  sharePage_ = new wxButton(this, wxID_ANY, Utf8("открыть страницу"), wxDefaultPosition,
                            wxDefaultSize, 0, wxDefaultValidator, "OpenSharePage");
  sharePage_->SetToolTip(Utf8("Страница «поделиться» Bluesky с этим текстом, как прежде"));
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
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_CLOSE, Utf8("Закрыть")));
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CLOSE);
  SetEscapeId(wxID_CLOSE);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
}

void BlueskyPreview::ShowPost(const BlueskyPost& post, const std::string& handle) {
  fits_ = post.Fits();
  account_->SetLabelText(Utf8("Пост от " + handle + ", ровно такой текст:"));
  text_->ChangeValue(wxString::FromUTF8(post.text));
  count_->SetLabelText(Utf8(CountText(post)));
  count_->SetForegroundColour(fits_ ? GetForegroundColour() : kOverColour);
  count_->Wrap(kWidth);
  card_->SetLabelText(Utf8(CardText(post)));
  card_->Wrap(kWidth);
  picture_->SetLabelText(
      post.card.url.empty() ? wxString() : Utf8("Картинка карточки: ищу на странице записи…"));
  Tell(fits_ ? std::string() : "Текст длиннее, чем допускает Bluesky: сократите заголовок.");
  AllowPublishing(true);
}

void BlueskyPreview::ShowPicture(const std::string& text) {
  picture_->SetLabelText(Utf8(text));
  picture_->Wrap(kWidth);
  Layout();
}

void BlueskyPreview::AllowPublishing(bool allowed) { publish_->Enable(allowed && fits_); }

void BlueskyPreview::Tell(const std::string& text, bool accounts) {
  noticeText_ = text;
  notice_->SetLabelText(Utf8(text));
  notice_->Wrap(kWidth);
  accounts_->Show(accounts);
  if (!text.empty()) Announce(this, Utf8(text));
  Layout();
  Fit();
}

}  // namespace quillbay
