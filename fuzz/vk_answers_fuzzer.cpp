// The readers of ВКонтакте's and VK ID's answers: whatever the bytes, a
// reader gives nothing or a result whose every field has the form and the
// range it promises.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "answer_checks.h"
#include "fuzz_check.h"
#include "networks/vk/vk_answers.h"

namespace {

using namespace quillbay;
using fuzz::Check;
using fuzz::IsPrintable;
using fuzz::IsShownReason;

constexpr std::int64_t kMaxId = std::int64_t{1} << 53;

// A scheme is any case ("HTTPS://", "hTtp://"), as the program's own check
// of a web address takes it.
bool IsHttpAddress(std::string_view text) {
  const auto startsWith = [&](std::string_view scheme) {
    if (text.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
    return true;
  };
  return (startsWith("http://") || startsWith("https://")) && text.size() <= 2048 &&
         text.find_first_of(" \"<>\\") == std::string_view::npos;
}

void CheckResults(const nlohmann::json& response) {
  if (const auto groups = ReadVkGroups(response))
    for (const VkGroup& group : *groups) {
      Check(group.id > 0 && group.id <= kMaxId, "a community's id is positive");
      Check(group.name.size() <= 200 && IsPrintable(group.name), "a name is fit for display");
      Check(group.screenName.empty() || IsVkIdValue(group.screenName), "a screen name is a name");
      Check(group.adminLevel >= 0 && group.adminLevel <= 3, "an admin level is VK's");
    }
  if (const auto id = ReadVkPostId(response)) Check(*id > 0 && *id <= kMaxId, "a post id is >0");
  if (const auto wall = ReadVkWall(response))
    for (const VkWallItem& item : *wall) {
      Check(item.id > 0 && item.ownerId != 0 && item.date >= 0, "a wall post has its ids");
      Check(item.text.size() <= 64 * 1024, "a wall post's text is bounded");
      for (const std::string& link : item.links) Check(IsHttpAddress(link), "a link is http(s)");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);

  if (const auto reply = ReadVkReply(body)) {
    if (reply->failure) {
      const VkApiFailure& failure = *reply->failure;
      Check(failure.code > 0, "a failure has a code");
      Check(IsShownReason(failure.message), "an error_msg is fit for display");
      if (failure.code == 14)
        Check(IsVkIdValue(failure.captchaSid) && IsHttpAddress(failure.captchaImg),
              "a captcha has its sid and picture");
      else
        Check(failure.captchaSid.empty() && failure.captchaImg.empty(), "only 14 is a captcha");
    } else {
      CheckResults(reply->response);
    }
  }
  if (const auto tokens = ReadVkTokens(body)) {
    Check(IsVkIdValue(tokens->accessToken) && IsVkIdValue(tokens->refreshToken),
          "tokens have the form of tokens");
    Check(tokens->expiresIn > 0 && tokens->userId > 0, "a lifetime and a user");
    Check(tokens->deviceId.empty() || IsVkIdValue(tokens->deviceId), "a device id is a value");
  }
  if (const auto failure = ReadVkIdFailure(body)) {
    Check(IsVkIdValue(failure->error), "an OAuth error is a code");
    Check(IsShownReason(failure->description), "a description is fit for display");
  }
  return 0;
}
