#pragma once
#include <optional>
#include <string>
#include <vector>

#include "networks/vk/vk_account.h"
#include "publishing/picture_fitting.h"
#include "publishing/post_picture.h"

// A ВКонтакте wall post with photos: each one sent to the upload server VK
// names, saved to the wall, and attached before the link.
namespace quillbay {

// A wall post takes up to ten attachments, the link among them; a photo at
// most 50 MB with width and height together at most 14000.
inline constexpr std::size_t kVkPhotoLimit = 9;
inline constexpr PictureLimits kVkPictureLimits{.maxBytes = 50 * 1000 * 1000, .maxSideSum = 14000};

// The photos uploaded and saved for the wall, each with its description as
// its caption, and the post made with them (as PublishToVk makes it). The
// photos go up before the post's request; a post found on the wall under
// its guid after a lost answer uploads nothing.
VkPublished PublishToVkWithPhotos(VkClient& client, const VkSession& session, const VkWall& wall,
                                  const VkPost& post, const std::string& key, bool mayExist,
                                  const std::vector<DescribedPicture>& pictures,
                                  const std::optional<VkCaptchaAnswer>& captcha = std::nullopt);

}  // namespace quillbay
