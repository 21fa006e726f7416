#include "networks/bluesky/bluesky_row_ui.h"

#include "common/russian_counts.h"
#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_post.h"
#include "posting/post_card_ui.h"

namespace quillbay {

std::string CountText(const BlueskyPost& post) {
  const auto left = static_cast<long>(kPostGraphemeLimit) - static_cast<long>(post.graphemes);
  std::string text = left >= 0
                         ? std::string(FormFor(left, kLeftVerb)) + " " + Counted(left, kSignWord) +
                               " из " + std::to_string(kPostGraphemeLimit)
                         : "Лишних знаков: " + std::to_string(-left) + " (можно " +
                               std::to_string(kPostGraphemeLimit) + ")";
  text += "; " + Counted(static_cast<double>(post.bytes), kByteWord) + " из " +
          std::to_string(kPostByteLimit) + ".";
  if (!post.tags.empty()) {
    text += " Теги, не вошедшие в текст, уходят с постом отдельно:";
    for (const std::string& tag : post.tags) text += " " + tag + ";";
    text.back() = '.';
  }
  return text;
}

LinkCardContent BlueskyCard(const BlueskyPost& post) {
  // The record's own card: what app.bsky.embed.external carries.
  return PostCard(CardLayout::kPictureOnTop, post.card.url, post.card.title, post.card.description);
}

RowLook BlueskyRowLook() {
  return {kBlueskyServiceId, "Bluesky", "BlueskyRow",
          "Страница «поделиться» Bluesky с этим текстом, как прежде"};
}

RowContent BlueskyRowContent(const BlueskyPost& post, const std::string& handle) {
  RowContent content;
  content.account = "Пост от " + handle + ", ровно такой текст:";
  content.text = post.text;
  content.count = CountText(post);
  content.fits = post.Fits();
  content.tooLong = "Текст длиннее, чем допускает Bluesky: сократите заголовок.";
  return content;
}

}  // namespace quillbay
