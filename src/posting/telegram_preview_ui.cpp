/*
 * Shows a Telegram message before it goes out and lets the user act on it. The constructor builds
 * the controls once, and ShowPost then refills them for each message, storing in fits_ whether the
 * post may be sent. That flag colours the count, picks the notice and gates the publish button
 * through AllowPublishing. Tell writes the notice line and decides which of the extra buttons are
 * visible. Button presses go out through the callbacks in TelegramPreviewActions; nothing is sent
 * from here.
 */
#include "posting/telegram_preview_ui.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "look/window_style_ui.h"
#include "publishing/telegram_post.h"
#include "widgets/accessibility_ui.h"

namespace quillbay {
namespace {

constexpr int kWidth = 520;
const wxColour kOverColour(0xCE, 0x1E, 0x04);
const wxColour kLinkColour(0x16, 0x8A, 0xCD);

wxStaticText* Line(wxWindow* parent, const char* name) {
  return new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                          name);
}

// The callback is copied into the handler, so the button keeps working after the caller's object
// is gone; an empty callback makes the click do nothing.
wxButton* Button(wxWindow* parent, const char* label, const char* name,
                 const std::function<void()>& action) {
  auto* button = new wxButton(parent, wxID_ANY, Utf8(label), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, name);
  button->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) {
    if (action) action();
  });
  return button;
}

}  // namespace

std::string TelegramCountText(const TelegramPost& post) {
  const auto limit = static_cast<long>(kTelegramMessageLimit);
  // Both numbers are made signed before subtracting, so an overlong post gives a negative result
  // instead of wrapping round. With a limit of 4096, a length of 3976 leaves 120, while 4100 gives
  // -4 and is reported as 4 too many.
  const auto left = limit - static_cast<long>(post.length);
  const std::string how = " (Telegram считает текст без разметки, в единицах UTF-16).";
  if (left >= 0)
    return "Осталось " + std::to_string(left) + " знаков из " + std::to_string(limit) + how;
  return "Лишних знаков: " + std::to_string(-left) + ", можно " + std::to_string(limit) + how;
}

TelegramPreview::TelegramPreview(wxWindow* parent, TelegramPreviewActions actions)
    : wxDialog(parent, wxID_ANY, Utf8("Telegram: сообщение в канал"), wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "TelegramPreview"),
      actions_(std::move(actions)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  channel_ = Line(this, "PostChannel");
  column->Add(channel_, 0, wxLEFT | wxRIGHT | wxTOP, 8);
  text_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kWidth, 200),
                         wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxTE_RICH2,
                         wxDefaultValidator, "PostText");
  column->Add(text_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  count_ = Line(this, "PostCount");
  column->Add(count_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  linkPreview_ = Line(this, "LinkPreview");
  column->Add(linkPreview_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  notice_ = Line(this, "PublishNotice");
  column->Add(notice_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  publish_ = Button(this, "опубликовать", "PublishPost", actions_.publish);
  sharePage_ = Button(this, "открыть страницу", "OpenSharePage", actions_.openSharePage);
  sharePage_->SetToolTip(Utf8("Страница «поделиться» Telegram с этим текстом, как прежде"));
  look_ = Button(this, "посмотреть канал", "LookAtChannel", actions_.lookAtChannel);
  // Starts hidden, as do the next two buttons, until Tell asks for it.
  look_->Hide();
  found_ = Button(this, "оно в канале", "FoundInChannel", actions_.foundInChannel);
  found_->SetToolTip(
      Utf8("Сообщение уже в канале: отметить его опубликованным, не отправляя снова"));
  found_->Hide();
  accounts_ = Button(this, "учётные записи", "PreviewAccounts", actions_.openAccounts);
  accounts_->Hide();
  for (wxButton* button : {publish_, sharePage_, look_, found_, accounts_})
    buttons->Add(button, 0, wxRIGHT, 8);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_CLOSE, Utf8("Закрыть")));
  // Closing only hides the window, so its controls stay valid and ShowPost can fill them again;
  // the escape id below sends Esc the same way.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CLOSE);
  SetEscapeId(wxID_CLOSE);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
}

void TelegramPreview::ShowPost(const TelegramPost& post, const std::string& channel) {
  // Set before anything else, because the count's colour, the notice and AllowPublishing below all
  // read it.
  fits_ = post.Fits();
  channel_->SetLabelText(Utf8("Сообщение в канал " + channel + ", как его покажет Telegram:"));
  // The text the markup leaves, which is what the channel shows; the title
  // bold and the address a link, as there.
  const std::string plain = TelegramPlainText(post.html).value_or(post.html);
  text_->ChangeValue(wxString::FromUTF8(plain));
  const auto closeBold = post.html.find("</b>");
  // Only markup that opens with a bold run has a title to style. For "<b>Tea</b> ..." the closing
  // tag is at 6, so substr(3, 3) gives "Tea" and characters 0 to 3 become bold. The title is
  // turned into plain text first, so that its length matches what the control shows.
  if (post.html.rfind("<b>", 0) == 0 && closeBold != std::string::npos) {
    const auto title = TelegramPlainText(post.html.substr(3, closeBold - 3));
    wxTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    if (title) text_->SetStyle(0, static_cast<long>(wxString::FromUTF8(*title).length()), bold);
  }
  if (!post.previewUrl.empty()) {
    const wxString whole = wxString::FromUTF8(plain);
    // The position is counted in wxString characters, as SetStyle expects, not in UTF-8 bytes,
    // where each Cyrillic letter before the address would count twice. Only the first occurrence
    // is styled.
    const int at = whole.Find(wxString::FromUTF8(post.previewUrl));
    if (at != wxNOT_FOUND) {
      wxTextAttr link(kLinkColour);
      link.SetFontUnderlined(true);
      text_->SetStyle(at, at + static_cast<long>(wxString::FromUTF8(post.previewUrl).length()),
                      link);
    }
  }
  count_->SetLabelText(Utf8(TelegramCountText(post)));
  // The normal colour is put back explicitly, since the same label may still be red from an
  // earlier post.
  count_->SetForegroundColour(fits_ ? GetForegroundColour() : kOverColour);
  count_->Wrap(kWidth);
  linkPreview_->SetLabelText(Utf8(post.previewUrl.empty()
                                      ? "Предпросмотр ссылки: нет (в поле URL нет адреса)."
                                      : "Предпросмотр ссылки: " + post.previewUrl +
                                            " (с крупной картинкой, если страница её даёт)."));
  linkPreview_->Wrap(kWidth);
  // Calling Tell with its default arguments also hides the extra buttons left from an earlier
  // message.
  Tell(fits_             ? std::string()
       : post.length > 0 ? "Текст длиннее 4096 знаков, которые допускает Telegram: сократите "
                           "заголовок."
                         : "Отправлять нечего: заполните заголовок или адрес.");
  AllowPublishing(true);
}

// The caller's permission never overrides the length check.
void TelegramPreview::AllowPublishing(bool allowed) { publish_->Enable(allowed && fits_); }

void TelegramPreview::Tell(const std::string& text, bool lookAtChannel, bool accounts) {
  // Kept apart from the label, because Wrap puts line breaks into the label's own text.
  noticeText_ = text;
  notice_->SetLabelText(Utf8(text));
  notice_->Wrap(kWidth);
  look_->Show(lookAtChannel);
  found_->Show(lookAtChannel);
  accounts_->Show(accounts);
  if (!text.empty()) Announce(this, Utf8(text));
  // Wrapping and showing or hiding buttons change the space needed, so the window is laid out and
  // resized last.
  Layout();
  Fit();
}

}  // namespace quillbay
