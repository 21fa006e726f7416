#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "networks/telegram/telegram_answers.h"
#include "networks/telegram/telegram_post.h"
#include "publishing/http_exchange.h"
#include "publishing/secret_store.h"

// A Telegram channel the program posts to through a bot of the user's own
// (made with BotFather, an administrator of the channel): the channel in
// the settings, the bot's token in the keyring (service "telegram", account
// the channel). Every call blocks: run it on a worker thread.
namespace quillbay {

inline constexpr const char* kTelegramServiceId = "telegram";
inline constexpr const char* kTelegramApi = "https://api.telegram.org";
inline constexpr HttpExchangeLimits kTelegramLimits{std::chrono::seconds(5),
                                                    std::chrono::seconds(20), 1024 * 1024};

enum class TelegramErrorKind {
  kWrongToken,      // the token is not a bot's token, or Telegram does not know it
  kBadChannel,      // the channel is neither "@name" nor a numeric id
  kChatNotFound,    // no such channel, or a private one the bot is not in
  kNotAdmin,        // the bot may not post in the channel: Telegram's description
  kCheckRefused,    // getChatMember refused: the bot's rights could not be checked
  kNotConnected,    // no token is kept for the channel
  kTooLong,         // over 4096 characters once the markup is parsed
  kRejected,        // another refusal: Telegram's description
  kRateLimited,     // 429; `retryAt` from retry_after
  kServerFailed,    // 5xx on a call that changes nothing
  kNetwork,         // no connection or a lost answer on a call that changes nothing
  kMayHaveGoneOut,  // sendMessage's answer was lost: the post may be in the channel
  kBadAnswer,       // not JSON, or not the shape the API gives
};
using TelegramError = ApiError<TelegramErrorKind>;

// "@name" (or "name", or "t.me/name") as "@name"; a numeric id ("-100…") as
// it is; nullopt for anything else.
std::optional<std::string> CheckedChannel(std::string_view typed);

// "<digits>:<35 or so of letters, digits, - and _>".
bool IsBotToken(std::string_view text);

// "https://t.me/<name>/<message id>"; empty for a channel without a name.
std::string TelegramPostLink(std::string_view channelName, std::int64_t messageId);

struct TelegramChannel {
  std::string channel;  // as CheckedChannel gives it
  std::int64_t chatId = 0;
  std::string title;
  std::string username;  // empty for a private channel
  std::string botName;
};

// Checks the token (getMe), the channel (getChat) and that the bot may post
// there (getChatMember), then keeps the token in the keyring. `api` is
// Telegram's address (another only for tests). Throws TelegramError or
// SecretStoreUnavailable; nothing is kept then.
TelegramChannel ConnectTelegramChannel(HttpExchanger& http, SecretStore& secrets,
                                       std::string_view api, std::string_view token,
                                       std::string_view channel);

void DisconnectTelegramChannel(SecretStore& secrets, std::string_view channel);

struct TelegramPublishResult {
  std::int64_t messageId = 0;
  std::string link;  // empty for a private channel
};

// Sends the post once to the channel (as typed or as CheckedChannel gives
// it) with the token kept for it. Telegram has no idempotency key, so
// nothing is ever sent again from here: an answer lost on the way is
// kMayHaveGoneOut.
TelegramPublishResult PublishToTelegram(HttpExchanger& http, SecretStore& secrets,
                                        std::string_view api, std::string_view channel,
                                        const TelegramPost& post,
                                        std::chrono::system_clock::time_point now);

}  // namespace quillbay
