#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Readers of the Telegram Bot API's answers: {"ok": true, "result": ...} or
// {"ok": false, "error_code": n, "description": "...", "parameters": ...}.
// Every answer is untrusted: each reader checks the fields it takes and
// gives nullopt for anything else.
namespace quillbay {

// getMe: the bot.
struct TelegramBot {
  std::int64_t id = 0;
  std::string username;  // letters, digits and "_"
};
std::optional<TelegramBot> ReadTelegramBot(std::string_view body);

// getChat: the channel. `username` is empty for a private one.
struct TelegramChat {
  std::int64_t id = 0;
  std::string type;  // "channel", "supergroup", "group" or "private"
  std::string title;
  std::string username;
};
std::optional<TelegramChat> ReadTelegramChat(std::string_view body);

// getChatMember: the member's status and, for an administrator, whether it
// may post in the channel.
struct TelegramMember {
  std::string status;  // "creator", "administrator", "member", "restricted", "left", "kicked"
  bool canPost = false;
};
std::optional<TelegramMember> ReadTelegramMember(std::string_view body);

// sendMessage: the message's id and its chat.
struct TelegramMessage {
  std::int64_t messageId = 0;
  std::int64_t chatId = 0;
  std::string chatUsername;
};
std::optional<TelegramMessage> ReadTelegramMessage(std::string_view body);

// A refusal: its code, its description for display, and retry_after.
struct TelegramFailure {
  int code = 0;
  std::string description;
  std::optional<std::int64_t> retryAfter;  // seconds
};
std::optional<TelegramFailure> ReadTelegramFailure(std::string_view body);

// A public channel's or bot's name: 4 to 32 letters, digits and "_".
bool IsTelegramUsername(std::string_view text);

}  // namespace quillbay
