#include "networks/telegram/telegram_answers.h"

#include <nlohmann/json.hpp>

#include "publishing/answer_fields.h"

namespace quillbay {
namespace {

using nlohmann::json;

// The "result" of an answer whose "ok" is true.
std::optional<json> ResultOf(std::string_view body) {
  auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  json& parsed = *object;
  const auto ok = parsed.find("ok");
  if (ok == parsed.end() || !ok->is_boolean() || !ok->get<bool>()) return std::nullopt;
  const auto result = parsed.find("result");
  if (result == parsed.end()) return std::nullopt;
  return std::move(*result);
}

std::optional<std::int64_t> IdField(const json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  const auto id = it->get<std::int64_t>();
  // Ids fit in 52 bits; a channel's is negative.
  constexpr std::int64_t kBound = std::int64_t{1} << 52;
  if (id == 0 || id >= kBound || id <= -kBound) return std::nullopt;
  return id;
}

// An optional string member: "" when absent, nullopt when of another type
// or longer than `maxBytes`.
std::optional<std::string> TextField(const json& object, const char* name, std::size_t maxBytes) {
  const auto it = object.find(name);
  if (it == object.end()) return std::string();
  if (!it->is_string() || it->get_ref<const std::string&>().size() > maxBytes) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> UsernameField(const json& object) {
  auto name = TextField(object, "username", 32);
  if (!name || (!name->empty() && !IsTelegramUsername(*name))) return std::nullopt;
  return name;
}

}  // namespace

bool IsTelegramUsername(std::string_view text) {
  if (text.size() < 4 || text.size() > 32) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'))
      return false;
  return true;
}

std::optional<TelegramBot> ReadTelegramBot(std::string_view body) {
  const auto result = ResultOf(body);
  if (!result || !result->is_object()) return std::nullopt;
  const auto id = IdField(*result, "id");
  const auto isBot = result->find("is_bot");
  auto name = UsernameField(*result);
  if (!id || *id < 0 || !name || name->empty()) return std::nullopt;
  if (isBot == result->end() || !isBot->is_boolean() || !isBot->get<bool>()) return std::nullopt;
  return TelegramBot{*id, std::move(*name)};
}

std::optional<TelegramChat> ReadTelegramChat(std::string_view body) {
  const auto result = ResultOf(body);
  if (!result || !result->is_object()) return std::nullopt;
  const auto id = IdField(*result, "id");
  auto type = TextField(*result, "type", 20);
  auto title = TextField(*result, "title", 4096);
  auto name = UsernameField(*result);
  if (!id || !type || !title || !name) return std::nullopt;
  if (*type != "channel" && *type != "supergroup" && *type != "group" && *type != "private")
    return std::nullopt;
  return TelegramChat{*id, std::move(*type), ShownText(*title, 200), std::move(*name)};
}

std::optional<TelegramMember> ReadTelegramMember(std::string_view body) {
  const auto result = ResultOf(body);
  if (!result || !result->is_object()) return std::nullopt;
  auto status = TextField(*result, "status", 20);
  if (!status) return std::nullopt;
  static const char* const kKnown[] = {"creator",    "administrator", "member",
                                       "restricted", "left",          "kicked"};
  bool known = false;
  for (const char* name : kKnown) known = known || *status == name;
  if (!known) return std::nullopt;
  TelegramMember member{std::move(*status), false};
  if (member.status == "creator") {
    member.canPost = true;
  } else if (member.status == "administrator") {
    const auto can = result->find("can_post_messages");
    member.canPost = can != result->end() && can->is_boolean() && can->get<bool>();
  }
  return member;
}

std::optional<TelegramMessage> ReadTelegramMessage(std::string_view body) {
  const auto result = ResultOf(body);
  if (!result || !result->is_object()) return std::nullopt;
  const auto messageId = IdField(*result, "message_id");
  const auto chat = result->find("chat");
  if (!messageId || *messageId < 0 || chat == result->end() || !chat->is_object())
    return std::nullopt;
  const auto chatId = IdField(*chat, "id");
  auto name = UsernameField(*chat);
  if (!chatId || !name) return std::nullopt;
  return TelegramMessage{*messageId, *chatId, std::move(*name)};
}

std::optional<TelegramFailure> ReadTelegramFailure(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  const json& parsed = *object;
  const auto ok = parsed.find("ok");
  const auto code = parsed.find("error_code");
  const auto description = parsed.find("description");
  if (ok == parsed.end() || !ok->is_boolean() || ok->get<bool>()) return std::nullopt;
  if (code == parsed.end() || !code->is_number_integer()) return std::nullopt;
  const auto number = code->get<std::int64_t>();
  if (number < 100 || number > 599) return std::nullopt;
  TelegramFailure failure{static_cast<int>(number), {}, std::nullopt};
  if (description != parsed.end() && description->is_string())
    failure.description = ShownText(description->get_ref<const std::string&>());
  const auto parameters = parsed.find("parameters");
  if (parameters != parsed.end() && parameters->is_object()) {
    const auto after = parameters->find("retry_after");
    if (after != parameters->end() && after->is_number_unsigned() &&
        after->get<std::uint64_t>() <= 7 * 24 * 3600)
      failure.retryAfter = static_cast<std::int64_t>(after->get<std::uint64_t>());
  }
  return failure;
}

}  // namespace quillbay
