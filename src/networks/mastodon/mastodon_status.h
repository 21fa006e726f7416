#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "networks/mastodon/mastodon_answers.h"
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
// ends with. A mention of an account on another server counts without the
// server ("@anna@example.social" as "@anna"), as the server counts it.
std::size_t MastodonTextLength(std::string_view text, std::size_t charactersPerUrl);

// The status for the texts: the template's composition, its description
// shortened at a word boundary until the whole fits the server's limits.
// The title, the address and the hashtags are never cut: when they alone
// are too long, the status does not fit.
MastodonStatusText BuildMastodonStatus(const CatalogueService& service, const PostTexts& texts,
                                       const MastodonLimits& limits);

// The status of a text the user wrote for Mastodon, as typed: never
// shortened; over the server's limit (or empty) it does not fit.
MastodonStatusText EditedMastodonStatus(std::string_view text, const MastodonLimits& limits);

// A server's figures as a share page may go by them; nullopt for figures no
// real server has (a limit under 50 or over 100000 characters, an address
// counted as nothing, as 500 or more, or as the whole limit), since the
// answer is the server's to make up.
std::optional<MastodonLimits> SaneShareLimits(const MastodonLimits& limits);

// True for the Mastodon entry whose share page is on the user's server and
// has a limit: its figures are that server's once it has told them.
bool FollowsServerLimits(const CatalogueService& service);

// The entry counted with the server's figures: max_characters for its
// limit, characters_reserved_per_url for what an address counts. An entry
// that does not follow them is returned as it is.
CatalogueService AtServerLimits(const CatalogueService& service, const MastodonLimits& limits);

}  // namespace quillbay
