#include "networks/telegram/telegram_row_ui.h"

#include <wx/textctrl.h>

#include "common/russian_counts.h"
#include "look/window_style_ui.h"
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_post.h"
#include "posting/post_card_ui.h"

namespace quillbay {
namespace {

const wxColour kLinkColour(0x16, 0x8A, 0xCD);

// The length of UTF-8 text in the text control's positions.
long Positions(const std::string& utf8) {
  return static_cast<long>(wxString::FromUTF8(utf8).length());
}

}  // namespace

std::string TelegramCountText(const TelegramPost& post) {
  const auto limit = static_cast<long>(kTelegramMessageLimit);
  const auto left = limit - static_cast<long>(post.length);
  const std::string how = " (Telegram считает текст без разметки, в единицах UTF-16).";
  if (left >= 0)
    return std::string(FormFor(left, kLeftVerb)) + " " + Counted(left, kSignWord) + " из " +
           std::to_string(limit) + how;
  return "Лишних знаков: " + std::to_string(-left) + ", можно " + std::to_string(limit) + how;
}

RowLook TelegramRowLook() {
  return {kTelegramServiceId, "Telegram", "TelegramRow",
          "Страница «поделиться» Telegram с этим текстом, как прежде"};
}

RowContent TelegramRowContent(const TelegramPost& post, const std::string& channel) {
  RowContent content;
  content.account = "Сообщение в канал " + channel + ", как его покажет Telegram:";
  // The text the markup leaves is what the channel shows.
  content.text = TelegramPlainText(post.html).value_or(post.html);
  content.count = TelegramCountText(post);
  content.fits = post.Fits();
  content.tooLong = post.length > 0
                        ? "Текст длиннее 4096 знаков, которые допускает Telegram: сократите "
                          "заголовок."
                        : "Отправлять нечего: заполните заголовок или адрес.";
  return content;
}

LinkCardContent TelegramCard(const TelegramPost& post, const PostTexts& texts) {
  LinkCardContent card =
      PostCard(CardLayout::kQuoteBar, post.previewUrl, texts.title, texts.description);
  card.note =
      "Предпросмотр ссылки: " + post.previewUrl + " (с крупной картинкой, если страница её даёт).";
  return card;
}

void ShowTelegramMarkup(wxTextCtrl& text, const TelegramPost& post) {
  const auto closeBold = post.html.find("</b>");
  if (post.html.rfind("<b>", 0) == 0 && closeBold != std::string::npos) {
    if (const auto title = TelegramPlainText(post.html.substr(3, closeBold - 3))) {
      wxTextAttr bold;
      bold.SetFontWeight(wxFONTWEIGHT_BOLD);
      text.SetStyle(0, Positions(*title), bold);
    }
  }
  if (post.previewUrl.empty()) return;
  const int at = text.GetValue().Find(wxString::FromUTF8(post.previewUrl));
  if (at == wxNOT_FOUND) return;
  wxTextAttr link(kLinkColour);
  link.SetFontUnderlined(true);
  text.SetStyle(at, at + Positions(post.previewUrl), link);
}

}  // namespace quillbay
