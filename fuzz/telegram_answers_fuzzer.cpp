// The readers of the Telegram Bot API's answers and the HTML-mode reader:
// whatever the bytes, a reader gives nothing or a result whose every field
// has the form it promises; the text a markup leaves is never longer than
// the markup; a post built from any texts is markup Telegram accepts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "answer_checks.h"
#include "fuzz_check.h"
#include "networks/bluesky/pds_answers.h"
#include "networks/telegram/telegram_answers.h"
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_post.h"

namespace {

using namespace quillbay;
using fuzz::Check;
using fuzz::IsPrintable;
using fuzz::IsShownReason;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);

  if (const auto bot = ReadTelegramBot(body))
    Check(bot->id > 0 && IsTelegramUsername(bot->username), "a bot has an id and a name");
  if (const auto chat = ReadTelegramChat(body)) {
    Check(chat->id != 0, "a chat has an id");
    Check(chat->username.empty() || IsTelegramUsername(chat->username), "a chat's name is a name");
    Check(chat->title.size() <= 200 && IsPrintable(chat->title), "a title is fit for display");
  }
  if (const auto member = ReadTelegramMember(body))
    Check(!member->canPost || member->status == "creator" || member->status == "administrator",
          "only an administrator may post");
  if (const auto message = ReadTelegramMessage(body)) {
    Check(message->messageId > 0, "a message has an id");
    const std::string link = TelegramPostLink(message->chatUsername, message->messageId);
    Check(link.empty() || (link.rfind("https://t.me/", 0) == 0 &&
                           link.find_first_of(" \"<>?#") == std::string::npos),
          "a post's link is a t.me address");
  }
  if (const auto failure = ReadTelegramFailure(body)) {
    Check(failure->code >= 100 && failure->code <= 599, "a failure has an HTTP code");
    Check(IsShownReason(failure->description), "a description is fit for display");
  }
  if (const auto plain = TelegramPlainText(body))
    Check(plain->size() <= body.size(), "markup leaves no more than it holds");

  // The bytes split into a post's four texts: what is built is markup
  // Telegram's HTML mode reads, and counted as it counts.
  PostTexts texts;
  std::string* parts[] = {&texts.url, &texts.title, &texts.description, &texts.tags};
  std::size_t part = 0;
  for (const char c : body) {
    if (c == '\x01' && part < 3)
      ++part;
    else
      *parts[part] += c;
  }
  const TelegramPost post = BuildTelegramPost(texts);
  const auto plain = TelegramPlainText(post.html);
  Check(plain.has_value(), "a built post is markup Telegram reads");
  Check(post.length == Utf16Length(*plain), "a built post's length is its text's");
  if (post.length > kTelegramMessageLimit)
    Check(!post.Fits(), "a post over the limit does not fit");
  return 0;
}
