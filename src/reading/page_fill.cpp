/*
 * Works out which texts of a fetched page may go into the user's fields, and how to take them out
 * again. PlanPageTaking compares the fields at the time of the request with the fields now;
 * TextsGivenBack later needs the same PageTaking to tell an untouched text from an edited one.
 * Nothing here changes a field or keeps state, so the caller applies the results.
 */
#include "reading/page_fill.h"

#include <vector>

#include "reading/feed_dates.h"
#include "services/fill_recipes.h"
#include "services/share_texts.h"

namespace quillbay {

std::string PageTaking::Names() const {
  std::vector<std::string_view> names;
  if (title) names.push_back(InputFieldName(InputField::kTitle));
  if (description) names.push_back(InputFieldName(InputField::kDescription));
  if (tags) names.push_back(InputFieldName(InputField::kTags));
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Only the last name is joined by " и ": with two names, i = 1 makes i + 1 equal the size at
    // once, so no comma appears.
    if (i > 0) text += i + 1 == names.size() ? " и " : ", ";
    text += names[i];
  }
  return text;
}

PageTaking PlanPageTaking(const PostTexts& whenAsked, const PostTexts& now, const PostPage& page) {
  PageTaking taking;
  if (now.url != whenAsked.url) return taking;
  const auto take = [](const std::string& asked, const std::string& current,
                       const std::string& text) -> std::optional<std::string> {
    // An empty page text gives nullopt, not an empty string, so Any() and Names() count only
    // fields that really receive something.
    if (!asked.empty() || !current.empty() || text.empty()) return std::nullopt;
    return text;
  };
  taking.title = take(whenAsked.title, now.title, page.title);
  taking.description = take(whenAsked.description, now.description, page.description);
  taking.tags = take(whenAsked.tags, now.tags, JoinTags(page.tags));
  return taking;
}

PostTexts TextsGivenBack(const PostTexts& now, const PageTaking& taken) {
  PostTexts back = now;
  if (taken.title && now.title == *taken.title) back.title.clear();
  if (taken.description && now.description == *taken.description) back.description.clear();
  if (taken.tags && now.tags == *taken.tags) back.tags.clear();
  return back;
}

PostTexts TextsOfFeedPost(const FeedPost& post) {
  return {post.address, post.title, post.description, JoinTags(post.tags)};
}

std::string FeedPostLine(const FeedPost& post) {
  std::string line = post.published ? FormatFeedDate(*post.published) + " — " : std::string();
  line += post.title.empty() ? ShortenAtWord(post.description, 60) : post.title;
  return line;
}

}  // namespace quillbay
