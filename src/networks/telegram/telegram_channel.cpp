#include "networks/telegram/telegram_channel.h"

#include <nlohmann/json.hpp>

#include "networks/telegram/telegram_photos.h"
#include "publishing/answer_fields.h"
#include "publishing/multipart_form.h"

namespace quillbay {
namespace {

using nlohmann::json;
using Kind = TelegramError::Kind;

bool Mentions(std::string_view description, std::string_view words) {
  std::string lower(description);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower.find(words) != std::string::npos;
}

// What a status outside 2xx means. `changes`: the call may have made a
// change (a message sent) that a server's failure leaves unknown.
TelegramError Refusal(const HttpReply& reply, std::chrono::system_clock::time_point now,
                      bool changes) {
  const auto failure = ReadTelegramFailure(reply.body);
  const std::string description =
      failure && !failure->description.empty() ? failure->description : StatusReason(reply);
  if (reply.status >= 500)
    return {changes ? Kind::kMayHaveGoneOut : Kind::kServerFailed, description};
  if (!failure) return {Kind::kBadAnswer, description};
  if (reply.status == 401 || reply.status == 404) return {Kind::kWrongToken, description};
  if (reply.status == 429) {
    std::optional<std::chrono::system_clock::time_point> at;
    if (failure->retryAfter) at = now + std::chrono::seconds(*failure->retryAfter);
    return {Kind::kRateLimited, description, at};
  }
  if (reply.status == 403 || Mentions(description, "administrator rights") ||
      Mentions(description, "not enough rights") || Mentions(description, "not a member"))
    return {Kind::kNotAdmin, description};
  if (Mentions(description, "chat not found")) return {Kind::kChatNotFound, description};
  return {Kind::kRejected, description};
}

class BotApi {
 public:
  BotApi(HttpExchanger& http, std::string_view api, std::string_view token)
      : http_(http), base_(std::string(api) + "/bot" + std::string(token) + "/") {}

  // The answer's body; a refusal as TelegramError. `changes` says whether
  // a lost answer may hide a change made (a message sent).
  std::string Call(const char* method, const json& arguments,
                   std::chrono::system_clock::time_point now, bool changes = false) {
    HttpExchange request;
    request.method = "POST";
    request.url = base_ + method;
    request.headers = {"Content-Type: application/json", "Accept: application/json"};
    request.body = arguments.dump(-1, ' ', false, json::error_handler_t::replace);
    const auto refusal = [&](const HttpReply& reply) { return Refusal(reply, now, changes); };
    return CallApi(http_, request, kTelegramLimits,
                   changes ? Kind::kMayHaveGoneOut : Kind::kNetwork, refusal)
        .body;
  }

  // The same with files: a multipart form, given more time to go up.
  std::string CallForm(const char* method, MultipartForm& form,
                       std::chrono::system_clock::time_point now) {
    HttpExchange request;
    request.method = "POST";
    request.url = base_ + method;
    request.headers = {"Content-Type: " + form.ContentType(), "Accept: application/json"};
    request.body = form.Body();
    const auto refusal = [&](const HttpReply& reply) { return Refusal(reply, now, true); };
    constexpr HttpExchangeLimits kUpload{std::chrono::seconds(5), std::chrono::seconds(120),
                                         1024 * 1024};
    return CallApi(http_, request, kUpload, Kind::kMayHaveGoneOut, refusal).body;
  }

 private:
  HttpExchanger& http_;
  std::string base_;
};

std::string KeptToken(SecretStore& secrets, const std::string& checkedChannel) {
  const auto kept = secrets.Lookup(kTelegramServiceId, checkedChannel);
  if (!kept) throw TelegramError(Kind::kNotConnected, "no bot token is kept for the channel");
  const auto object = ParsedObject(*kept);
  std::string token = object ? StringOrEmpty(*object, "bot_token") : std::string();
  if (!IsBotToken(token)) throw TelegramError(Kind::kNotConnected, "the kept token cannot be read");
  return token;
}

json ChatId(const std::string& channel) {
  if (channel.front() == '@') return channel;
  return std::stoll(channel);
}

}  // namespace

std::optional<std::string> CheckedChannel(std::string_view typed) {
  std::string_view text = typed;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '/'))
    text.remove_suffix(1);
  for (const std::string_view prefix : {"https://t.me/", "http://t.me/", "t.me/", "@"})
    if (text.substr(0, prefix.size()) == prefix) {
      text.remove_prefix(prefix.size());
      break;
    }
  if (IsTelegramUsername(text)) return "@" + std::string(text);
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 15 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos || digits.front() == '0')
    return std::nullopt;
  return std::string(text);
}

bool IsBotToken(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos || colon > 15) return false;
  if (text.substr(0, colon).find_first_not_of("0123456789") != std::string_view::npos) return false;
  const std::string_view secret = text.substr(colon + 1);
  if (secret.size() < 30 || secret.size() > 100) return false;
  for (const char c : secret)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
          c == '_'))
      return false;
  return true;
}

std::string TelegramPostLink(std::string_view channelName, std::int64_t messageId) {
  if (!IsTelegramUsername(channelName) || messageId <= 0) return {};
  return "https://t.me/" + std::string(channelName) + "/" + std::to_string(messageId);
}

TelegramChannel ConnectTelegramChannel(HttpExchanger& http, SecretStore& secrets,
                                       std::string_view api, std::string_view token,
                                       std::string_view channel) {
  const auto now = std::chrono::system_clock::now();
  if (!IsBotToken(token)) throw TelegramError(Kind::kWrongToken, "not a bot token");
  const auto checked = CheckedChannel(channel);
  if (!checked) throw TelegramError(Kind::kBadChannel, "not a channel name or id");
  BotApi bot(http, api, token);
  const auto me =
      UsableAnswer<Kind>(ReadTelegramBot(bot.Call("getMe", json::object(), now)), "bot");
  const auto chat = UsableAnswer<Kind>(
      ReadTelegramChat(bot.Call("getChat", {{"chat_id", ChatId(*checked)}}, now)), "chat");
  if (chat.type != "channel")
    throw TelegramError(Kind::kChatNotFound, "«" + chat.title + "» — не канал");
  std::string memberAnswer;
  try {
    memberAnswer = bot.Call("getChatMember", {{"chat_id", chat.id}, {"user_id", me.id}}, now);
  } catch (const TelegramError& e) {
    // A channel that hides its members from the bot ("member list is
    // inaccessible") refuses the check itself; nothing was sent.
    if (e.kind() == Kind::kRejected) throw TelegramError(Kind::kCheckRefused, e.what());
    throw;
  }
  const auto member = UsableAnswer<Kind>(ReadTelegramMember(memberAnswer), "member");
  // What Telegram answered, as the notice quotes it: the bot's status, and
  // for an administrator the right it lacks.
  if (!member.canPost)
    throw TelegramError(Kind::kNotAdmin, member.status == "administrator"
                                             ? "status: administrator, can_post_messages: false"
                                             : "status: " + member.status);
  secrets.Store(kTelegramServiceId, *checked, "Quillbay: Telegram " + *checked,
                json{{"bot_token", std::string(token)}}.dump());
  return {*checked, chat.id, chat.title, chat.username, me.username};
}

void DisconnectTelegramChannel(SecretStore& secrets, std::string_view channel) {
  secrets.Remove(kTelegramServiceId, channel);
}

TelegramPublishResult PublishToTelegram(HttpExchanger& http, SecretStore& secrets,
                                        std::string_view api, std::string_view channel,
                                        const TelegramPost& post,
                                        std::chrono::system_clock::time_point now) {
  if (!post.Fits()) throw TelegramError(Kind::kTooLong, "the post is longer than 4096 characters");
  const auto checked = CheckedChannel(channel);
  if (!checked) throw TelegramError(Kind::kBadChannel, "not a channel name or id");
  const std::string token = KeptToken(secrets, *checked);

  json arguments = {{"chat_id", ChatId(*checked)}, {"text", post.html}, {"parse_mode", "HTML"}};
  if (!post.previewUrl.empty())
    arguments["link_preview_options"] = {{"url", post.previewUrl}, {"prefer_large_media", true}};
  BotApi bot(http, api, token);
  const auto message = ReadTelegramMessage(bot.Call("sendMessage", arguments, now, true));
  // A success whose answer cannot be read was still a success.
  if (!message) throw TelegramError(Kind::kMayHaveGoneOut, "the message answer is not usable");
  return {message->messageId, TelegramPostLink(message->chatUsername, message->messageId)};
}

bool GoesAsCaption(const TelegramPost& post) {
  return post.length > 0 && post.length <= kTelegramCaptionLimit;
}

TelegramPhotosResult PublishTelegramPhotos(HttpExchanger& http, SecretStore& secrets,
                                           std::string_view api, std::string_view channel,
                                           const TelegramPost& post,
                                           const std::vector<DescribedPicture>& pictures,
                                           std::chrono::system_clock::time_point now) {
  if (!post.Fits()) throw TelegramError(Kind::kTooLong, "the post is longer than 4096 characters");
  if (pictures.empty() || pictures.size() > kTelegramAlbumLimit)
    throw TelegramError(Kind::kRejected, "Telegram takes 1 to 10 photos at once");
  const auto checked = CheckedChannel(channel);
  if (!checked) throw TelegramError(Kind::kBadChannel, "not a channel name or id");
  const std::string token = KeptToken(secrets, *checked);
  const bool caption = GoesAsCaption(post);
  const json chat = ChatId(*checked);
  const std::string chatId = chat.is_string() ? chat.get<std::string>() : chat.dump();
  MultipartForm form;
  form.AddField("chat_id", chatId);
  const auto fileName = [&](std::size_t i) {
    return "photo" + std::to_string(i) +
           (pictures[i].picture.mimeType == "image/png" ? ".png" : ".jpg");
  };
  BotApi bot(http, api, token);
  std::optional<TelegramMessage> first;
  if (pictures.size() == 1) {
    form.AddFile("photo", fileName(0), pictures[0].picture.mimeType, pictures[0].picture.bytes);
    if (caption) {
      form.AddField("caption", post.html);
      form.AddField("parse_mode", "HTML");
    }
    first = ReadTelegramMessage(bot.CallForm("sendPhoto", form, now));
  } else {
    // Each photo a part of the form, named by the album's "attach://".
    json media = json::array();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      json item = {{"type", "photo"}, {"media", "attach://photo" + std::to_string(i)}};
      if (i == 0 && caption) {
        item["caption"] = post.html;
        item["parse_mode"] = "HTML";
      }
      media.push_back(std::move(item));
    }
    form.AddField("media", media.dump(-1, ' ', false, json::error_handler_t::replace));
    for (std::size_t i = 0; i < pictures.size(); ++i)
      form.AddFile("photo" + std::to_string(i), fileName(i), pictures[i].picture.mimeType,
                   pictures[i].picture.bytes);
    const std::string body = bot.CallForm("sendMediaGroup", form, now);
    // The album's messages, each read as a message alone.
    const auto answer = ParsedObject(body);
    const auto result = answer ? answer->find("result") : json::const_iterator();
    if (answer && result != answer->end() && result->is_array() && !result->empty())
      first = ReadTelegramMessage(json{{"ok", true}, {"result", result->front()}}.dump());
  }
  // A success whose answer cannot be read was still a success.
  if (!first) throw TelegramError(Kind::kMayHaveGoneOut, "the photo answer is not usable");
  TelegramPhotosResult published{first->messageId, 0,
                                 TelegramPostLink(first->chatUsername, first->messageId)};
  if (caption) return published;
  // A link preview would show the card's picture under the photos again.
  json arguments = {{"chat_id", chat},
                    {"text", post.html},
                    {"parse_mode", "HTML"},
                    {"link_preview_options", {{"is_disabled", true}}}};
  const auto message = ReadTelegramMessage(bot.Call("sendMessage", arguments, now, true));
  if (!message) throw TelegramError(Kind::kMayHaveGoneOut, "the message answer is not usable");
  published.textMessageId = message->messageId;
  return published;
}

}  // namespace quillbay
