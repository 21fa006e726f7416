#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "networks/mastodon/mastodon_answers.h"

// Finding a status the account already made among its latest statuses
// (GET /api/v1/accounts/:id/statuses), for a post whose Idempotency-Key the
// server no longer keeps. The list is untrusted like every answer.
namespace quillbay {

// One status of the list as the look-up needs it.
struct MastodonListedStatus {
  MastodonStatus status;  // its id and page
  std::chrono::system_clock::time_point created;
  bool reblog = false;
  std::string text;                // `content` with its markup taken off and entities read
  std::vector<std::string> links;  // the href of each link in `content`, and `card.url`
};

// The list, newest first as the server gives it. nullopt when the answer
// is not a JSON array of statuses, or holds one not of a status's shape.
std::optional<std::vector<MastodonListedStatus>> ReadMastodonStatusList(std::string_view body);

// The visible text of a status's HTML `content`: tags taken off, a line
// break and a paragraph's end as "\n", character references read. The
// href of every <a> goes to `links` when given.
std::string MastodonContentText(std::string_view html, std::vector<std::string>* links);

// The status among `listed` that is the post: not a boost, made no earlier
// than `since` less a margin for the two clocks, a link of it exactly the
// post's address and its text holding the title.
std::optional<MastodonStatus> FindMadeStatus(const std::vector<MastodonListedStatus>& listed,
                                             std::string_view address, std::string_view title,
                                             std::chrono::system_clock::time_point since);

// True when the list goes back to a status made before `since` (less the
// margin): an older page cannot hold the post.
bool ReachesBefore(const std::vector<MastodonListedStatus>& listed,
                   std::chrono::system_clock::time_point since);

}  // namespace quillbay
