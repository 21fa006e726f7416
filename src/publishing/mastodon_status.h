#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "publishing/mastodon_answers.h"
#include "services/catalogue_service.h"
#include "services/share_address.h"

// A Mastodon status made from the post's four texts with the Mastodon
// entry's text template, counted the way the server counts it.
namespace quillbay {

enum class MastodonVisibility { kPublic, kUnlisted, kFollowersOnly };

// "public", "unlisted", "private": the API's names.
std::string_view VisibilityName(MastodonVisibility visibility);
std::optional<MastodonVisibility> VisibilityFromName(std::string_view name);

struct MastodonStatusText {
  std::string text;
  std::size_t counted = 0;  // what the server counts against its limit
  std::size_t limit = 0;    // the server's max_characters

  bool Fits() const { return !text.empty() && counted <= limit; }
};

// The length the server gives the text: user-perceived characters
// (grapheme clusters), with every http or https address counting as
// `charactersPerUrl` whatever its length. An address runs from "http://" or
// "https://" (not inside a word) to the next blank, less the punctuation it
// ends with.
std::size_t MastodonTextLength(std::string_view text, std::size_t charactersPerUrl);

// The status for the texts: the template's composition, its description
// shortened at a word boundary until the whole fits the server's limits.
// The title, the address and the hashtags are never cut: when they alone
// are too long, the status does not fit.
MastodonStatusText BuildMastodonStatus(const CatalogueService& service, const PostTexts& texts,
                                       const MastodonLimits& limits);

}  // namespace quillbay
