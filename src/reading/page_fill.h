#pragma once
#include <optional>
#include <string>

#include "reading/feed_reading.h"
#include "reading/page_reading.h"
#include "services/share_address.h"

namespace quillbay {

// The texts a post's page gives the fields: only fields that were empty when
// the page was asked for and are empty still, so nothing the user typed
// meanwhile is ever touched; nothing at all when the address has changed.
struct PageTaking {
  std::optional<std::string> title, description, tags;

  bool Any() const { return title || description || tags; }
  // "заголовок, описание и теги", as the bar names what was taken.
  std::string Names() const;
};

PageTaking PlanPageTaking(const PostTexts& whenAsked, const PostTexts& now, const PostPage& page);

// "вернуть": the fields that still hold what was taken go back to empty, as
// they were; one edited since keeps its text.
PostTexts TextsGivenBack(const PostTexts& now, const PageTaking& taken);

// All four texts of a post of the blog's feed.
PostTexts TextsOfFeedPost(const FeedPost& post);

// How the list of latest posts names one: its date and its title (or the
// start of its description when it has none).
std::string FeedPostLine(const FeedPost& post);

}  // namespace quillbay
