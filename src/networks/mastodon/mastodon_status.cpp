#include "networks/mastodon/mastodon_status.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <utility>

#include "networks/mastodon/mastodon_client.h"
#include "publishing/graphemes.h"
#include "publishing/text_links.h"

namespace quillbay {
namespace {

constexpr std::array<std::pair<MastodonVisibility, std::string_view>, 3> kVisibilityNames = {{
    {MastodonVisibility::kPublic, "public"},
    {MastodonVisibility::kUnlisted, "unlisted"},
    {MastodonVisibility::kFollowersOnly, "private"},
}};

bool IsUserByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The code point at `at` is a letter, a digit or "_" (as a pattern's word
// character is); `length` gets its bytes.
bool IsWordAt(std::string_view text, std::size_t at, std::size_t& length) {
  int32_t i = static_cast<int32_t>(at);
  UChar32 c = 0;
  U8_NEXT_OR_FFFD(reinterpret_cast<const uint8_t*>(text.data()), i,
                  static_cast<int32_t>(text.size()), c);
  length = static_cast<std::size_t>(i) - at;
  return c == '_' || u_isalnum(c);
}

bool IsWordBefore(std::string_view text, std::size_t at) {
  if (at == 0) return false;
  int32_t i = static_cast<int32_t>(at);
  UChar32 c = 0;
  U8_PREV_OR_FFFD(reinterpret_cast<const uint8_t*>(text.data()), 0, i, c);
  return c == '_' || u_isalnum(c);
}

// The end of the user part of a mention of an account on another server
// ("@anna@example.social") at `at`, whose server the count leaves out, and
// in `end` the end of the mention; 0 when there is none there.
std::size_t RemoteMentionUserEnd(std::string_view text, std::size_t at, std::size_t& end) {
  if (text[at] != '@' || at + 1 >= text.size() || !IsUserByte(text[at + 1])) return 0;
  if (IsWordBefore(text, at) || (at > 0 && (text[at - 1] == '/' || text[at - 1] == '@'))) return 0;
  std::size_t user = at + 1;
  while (user < text.size() && (IsUserByte(text[user]) || text[user] == '.' || text[user] == '-'))
    ++user;
  // A user name ends with a letter, a digit or "_"; what follows such an end
  // must be the server's "@".
  if (!IsUserByte(text[user - 1]) || user >= text.size() || text[user] != '@') return 0;
  // The server: letters, digits, "_", "." and "-", ending with a letter, a
  // digit or "_", two characters at least.
  std::size_t next = user + 1, wordEnd = 0, characters = 0, untilWordEnd = 0;
  while (next < text.size()) {
    std::size_t length = 1;
    const bool word = IsWordAt(text, next, length);
    if (!word && text[next] != '.' && text[next] != '-') break;
    next += length;
    ++characters;
    if (word) {
      wordEnd = next;
      untilWordEnd = characters;
    }
  }
  if (untilWordEnd < 2) return 0;
  end = wordEnd;
  return user;
}

// Graphemes, a remote mention counted without its server.
std::size_t CountedWithMentions(std::string_view text) {
  std::size_t length = 0;
  std::size_t from = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::size_t end = 0;
    const std::size_t userEnd = RemoteMentionUserEnd(text, at, end);
    if (userEnd == 0) continue;
    length += GraphemeCount(text.substr(from, userEnd - from));
    from = end;
    at = end - 1;
  }
  return length + GraphemeCount(text.substr(from));
}

}  // namespace

std::string_view VisibilityName(MastodonVisibility visibility) {
  for (const auto& [value, name] : kVisibilityNames)
    if (value == visibility) return name;
  return "public";
}

std::optional<MastodonVisibility> VisibilityFromName(std::string_view name) {
  for (const auto& [value, known] : kVisibilityNames)
    if (known == name) return value;
  return std::nullopt;
}

std::size_t MastodonTextLength(std::string_view text, std::size_t charactersPerUrl) {
  std::size_t length = 0;
  std::size_t from = 0;
  for (const TextSpan& address : WebAddressesIn(text)) {
    length += CountedWithMentions(text.substr(from, address.start - from)) + charactersPerUrl;
    from = address.end;
  }
  return length + CountedWithMentions(text.substr(from));
}

MastodonStatusText BuildMastodonStatus(const CatalogueService& service, const PostTexts& texts,
                                       const MastodonLimits& limits) {
  CatalogueService counted = service;
  counted.limit = limits.maxCharacters;
  counted.addressLength = limits.charactersPerUrl;
  counted.counted = "{text}";
  MastodonStatusText status;
  status.limit = limits.maxCharacters;
  // The composition counts the post's own address as the server does; an
  // address inside the description counts so too, which can take a few
  // more rounds of shortening, until nothing of the description is left.
  PostTexts bareTexts = texts;
  bareTexts.description.clear();
  const std::string bare = ComposeShareText(counted, bareTexts, &GraphemeCount);
  while (true) {
    status.text = ComposeShareText(counted, texts, &GraphemeCount);
    status.counted = MastodonTextLength(status.text, limits.charactersPerUrl);
    if (status.counted <= status.limit || status.text == bare || counted.limit <= 1) break;
    const std::size_t over = status.counted - status.limit;
    counted.limit = counted.limit > over ? counted.limit - over : 1;
  }
  return status;
}

MastodonStatusText EditedMastodonStatus(std::string_view text, const MastodonLimits& limits) {
  MastodonStatusText status;
  status.text = std::string(text);
  status.counted = MastodonTextLength(status.text, limits.charactersPerUrl);
  status.limit = limits.maxCharacters;
  return status;
}

std::optional<MastodonLimits> SaneShareLimits(const MastodonLimits& limits) {
  if (limits.maxCharacters < 50 || limits.maxCharacters > 100000) return std::nullopt;
  if (limits.charactersPerUrl < 1 || limits.charactersPerUrl >= 500 ||
      limits.charactersPerUrl >= limits.maxCharacters)
    return std::nullopt;
  return limits;
}

bool FollowsServerLimits(const CatalogueService& service) {
  const auto names = PlaceholdersOf(service.address);
  return service.id == kMastodonServiceId && service.limit > 0 && names &&
         std::find(names->begin(), names->end(), "instance") != names->end();
}

CatalogueService AtServerLimits(const CatalogueService& service, const MastodonLimits& limits) {
  if (!FollowsServerLimits(service)) return service;
  CatalogueService counted = service;
  counted.limit = limits.maxCharacters;
  counted.addressLength = limits.charactersPerUrl;
  return counted;
}

}  // namespace quillbay
