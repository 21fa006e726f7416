#include "networks/vk/vk_answers.h"

#include "publishing/answer_fields.h"
#include "services/share_address.h"

namespace quillbay {
namespace {

using nlohmann::json;

// Far above what a wall post, a community's name or an address may be,
// and far below what the answer's own bound lets through.
constexpr std::size_t kMaxPostText = 64 * 1024;
constexpr std::size_t kMaxAddress = 2048;
constexpr std::size_t kMaxItems = 1000;
constexpr std::int64_t kMaxId = std::int64_t{1} << 53;

const json* Member(const json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// An integer member in [low, high], or nullopt.
std::optional<std::int64_t> IntegerField(const json& object, const char* name, std::int64_t low,
                                         std::int64_t high) {
  const json* value = Member(object, name);
  if (!value || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(high))
    return std::nullopt;
  const auto number = value->get<std::int64_t>();
  if (number < low || number > high) return std::nullopt;
  return number;
}

bool IsPageAddress(std::string_view text) {
  if (text.size() > kMaxAddress || !IsWebAddress(text)) return false;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\') return false;
  }
  return true;
}

// VK gives a captcha's sid as a string or as a number.
std::string SidField(const json& object) {
  const json* value = Member(object, "captcha_sid");
  if (!value) return {};
  if (value->is_number_unsigned()) return std::to_string(value->get<std::uint64_t>());
  if (value->is_string()) {
    const auto& sid = value->get_ref<const std::string&>();
    if (sid.size() <= 256 && IsVkIdValue(sid)) return sid;
  }
  return {};
}

std::optional<VkApiFailure> ReadFailure(const json& error) {
  if (!error.is_object()) return std::nullopt;
  const auto code = IntegerField(error, "error_code", 1, 1000000);
  if (!code) return std::nullopt;
  VkApiFailure failure;
  failure.code = static_cast<int>(*code);
  failure.message = ShownText(StringOrEmpty(error, "error_msg"));
  if (failure.code == 14) {
    failure.captchaSid = SidField(error);
    const std::string img = StringOrEmpty(error, "captcha_img");
    if (failure.captchaSid.empty() || !IsPageAddress(img)) return std::nullopt;
    failure.captchaImg = img;
  }
  return failure;
}

// {"count": n, "items": [...]} with items of objects.
const json* Items(const json& response) {
  if (!response.is_object()) return nullptr;
  const json* items = Member(response, "items");
  if (!items || !items->is_array() || items->size() > kMaxItems) return nullptr;
  for (const json& item : *items)
    if (!item.is_object()) return nullptr;
  return items;
}

}  // namespace

bool IsVkIdValue(std::string_view text) {
  if (text.empty() || text.size() > 4096) return false;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || c == '"' || c == '\\') return false;
  }
  return true;
}

std::optional<VkReply> ReadVkReply(std::string_view body) {
  auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  const json* error = Member(*object, "error");
  const json* response = Member(*object, "response");
  if (error && response) return std::nullopt;
  if (error) {
    auto failure = ReadFailure(*error);
    if (!failure) return std::nullopt;
    return VkReply{json(), std::move(failure)};
  }
  if (!response) return std::nullopt;
  return VkReply{std::move(*response), std::nullopt};
}

std::optional<std::vector<VkGroup>> ReadVkGroups(const json& response) {
  const json* items = Items(response);
  if (!items) return std::nullopt;
  std::vector<VkGroup> groups;
  for (const json& item : *items) {
    VkGroup group;
    const auto id = IntegerField(item, "id", 1, kMaxId);
    const auto name = StringField(item, "name", 4096);
    if (!id || !name) return std::nullopt;
    group.id = *id;
    group.name = ShownText(*name, 200);
    const std::string screen = StringOrEmpty(item, "screen_name");
    if (screen.size() <= 100 && IsVkIdValue(screen)) group.screenName = screen;
    if (Member(item, "admin_level")) {
      const auto level = IntegerField(item, "admin_level", 1, 3);
      if (!level) return std::nullopt;
      group.adminLevel = static_cast<int>(*level);
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

std::optional<std::int64_t> ReadVkPostId(const json& response) {
  if (!response.is_object()) return std::nullopt;
  return IntegerField(response, "post_id", 1, kMaxId);
}

std::optional<std::vector<VkWallItem>> ReadVkWall(const json& response) {
  const json* items = Items(response);
  if (!items) return std::nullopt;
  std::vector<VkWallItem> wall;
  for (const json& item : *items) {
    VkWallItem post;
    const auto id = IntegerField(item, "id", 1, kMaxId);
    const auto owner = IntegerField(item, "owner_id", -kMaxId, kMaxId);
    const auto date = IntegerField(item, "date", 0, kMaxId);
    if (!id || !owner || *owner == 0 || !date) return std::nullopt;
    post.id = *id;
    post.ownerId = *owner;
    post.date = *date;
    if (const json* text = Member(item, "text")) {
      if (!text->is_string() || text->get_ref<const std::string&>().size() > kMaxPostText)
        return std::nullopt;
      post.text = text->get<std::string>();
    }
    if (const json* attachments = Member(item, "attachments")) {
      if (!attachments->is_array() || attachments->size() > 100) return std::nullopt;
      for (const json& attachment : *attachments) {
        if (!attachment.is_object() || StringOrEmpty(attachment, "type") != "link") continue;
        const json* link = Member(attachment, "link");
        if (!link || !link->is_object()) return std::nullopt;
        const std::string url = StringOrEmpty(*link, "url");
        if (!IsPageAddress(url)) return std::nullopt;
        post.links.push_back(url);
      }
    }
    wall.push_back(std::move(post));
  }
  return wall;
}

std::optional<VkTokens> ReadVkTokens(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object || Member(*object, "error")) return std::nullopt;
  auto access = StringField(*object, "access_token", 4096);
  auto refresh = StringField(*object, "refresh_token", 4096);
  const auto expires = IntegerField(*object, "expires_in", 1, 366 * 24 * 3600);
  const auto user = IntegerField(*object, "user_id", 1, kMaxId);
  if (!access || !refresh || !expires || !user || !IsVkIdValue(*access) || !IsVkIdValue(*refresh))
    return std::nullopt;
  VkTokens tokens{std::move(*access), std::move(*refresh), *expires, *user, {}, {}};
  if (const json* device = Member(*object, "device_id")) {
    if (!device->is_string() || !IsVkIdValue(device->get_ref<const std::string&>()))
      return std::nullopt;
    tokens.deviceId = device->get<std::string>();
  }
  if (const json* state = Member(*object, "state")) {
    if (!state->is_string() || state->get_ref<const std::string&>().size() > 4096)
      return std::nullopt;
    tokens.state = state->get<std::string>();
  }
  return tokens;
}

std::optional<VkIdFailure> ReadVkIdFailure(std::string_view body) {
  const auto object = ParsedObject(body);
  if (!object) return std::nullopt;
  const auto error = StringField(*object, "error", 200);
  if (!error || !IsVkIdValue(*error)) return std::nullopt;
  return VkIdFailure{*error, ShownText(StringOrEmpty(*object, "error_description"))};
}

}  // namespace quillbay
