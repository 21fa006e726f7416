#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/share_address.h"

// A wall post for ВКонтакте: the title, the description, the address and the
// hashtags as plain text, and the address again as the post's one link
// attachment, from which VK draws its card.
namespace quillbay {

// No page of VK's documentation found gives a wall post's limit; this is the
// program's own bound, in code points, which keeps a request well within
// what the API takes in a form.
inline constexpr std::size_t kVkMessageLimit = 16384;

struct VkPost {
  std::string message;
  std::string link;
  std::size_t length = 0;  // code points of the message

  bool Fits() const { return length > 0 && length <= kVkMessageLimit; }
};

// The post for the texts; a description that makes it too long is shortened
// at a word boundary. The title, the address and the hashtags are never cut.
VkPost BuildVkPost(const PostTexts& texts);

// The post of a text the user wrote for ВКонтакте, as typed, with the
// post's address as its link; never shortened.
VkPost BuildEditedVkPost(const PostTexts& texts, std::string_view text);

// "https://vk.com/wall-1001_17": a post's page on VK.
std::string VkPostLink(std::int64_t ownerId, std::int64_t postId);

}  // namespace quillbay
