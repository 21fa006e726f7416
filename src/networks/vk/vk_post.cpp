#include "networks/vk/vk_post.h"

#include <string_view>
#include <vector>

#include "services/share_texts.h"

namespace quillbay {
namespace {

std::string Joined(const std::vector<std::string_view>& parts) {
  std::string text;
  for (const std::string_view part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += "\n\n";
    text += part;
  }
  return text;
}

}  // namespace

VkPost BuildVkPost(const PostTexts& texts) {
  // VK makes a hashtag of "#" and letters, digits and "_", as the other
  // networks do; the common rule of the program gives exactly those words.
  const std::string hashtags = Hashtags(texts.tags);
  VkPost post;
  post.link = texts.url;
  post.message = Joined({texts.title, texts.description, texts.url, hashtags});
  post.length = CodePointCount(post.message);
  if (post.length > kVkMessageLimit && !texts.description.empty()) {
    const std::size_t rest = CodePointCount(Joined({texts.title, texts.url, hashtags})) + 2;
    if (rest < kVkMessageLimit) {
      const std::string shortened = ShortenAtWord(texts.description, kVkMessageLimit - rest);
      post.message = Joined({texts.title, shortened, texts.url, hashtags});
      post.length = CodePointCount(post.message);
    }
  }
  return post;
}

VkPost BuildEditedVkPost(const PostTexts& texts, std::string_view text) {
  VkPost post;
  post.link = texts.url;
  post.message = std::string(text);
  post.length = CodePointCount(post.message);
  return post;
}

std::string VkPostLink(std::int64_t ownerId, std::int64_t postId) {
  return "https://vk.com/wall" + std::to_string(ownerId) + "_" + std::to_string(postId);
}

}  // namespace quillbay
