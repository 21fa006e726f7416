#include "networks/mastodon/mastodon_status.h"

#include <algorithm>
#include <array>
#include <utility>

#include "networks/mastodon/mastodon_client.h"
#include "publishing/graphemes.h"

namespace quillbay {
namespace {

constexpr std::array<std::pair<MastodonVisibility, std::string_view>, 3> kVisibilityNames = {{
    {MastodonVisibility::kPublic, "public"},
    {MastodonVisibility::kUnlisted, "unlisted"},
    {MastodonVisibility::kFollowersOnly, "private"},
}};

bool IsWordByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         (static_cast<unsigned char>(c) >= 0x80);
}

bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The end of the address starting at `start`: the next blank, less closing
// punctuation, as an address in running text ends.
std::size_t AddressEnd(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  while (end > start && std::string_view(".,:;!?\"')]").find(text[end - 1]) != std::string::npos)
    --end;
  return end;
}

std::size_t SchemeLength(std::string_view text, std::size_t at) {
  for (const std::string_view scheme : {"https://", "http://"}) {
    if (text.size() - at <= scheme.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < scheme.size() && same; ++i) {
      char c = text[at + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == scheme[i];
    }
    if (same) return scheme.size();
  }
  return 0;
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
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t scheme = SchemeLength(text, at);
    if (scheme == 0 || (at > 0 && IsWordByte(text[at - 1]))) {
      ++at;
      continue;
    }
    const std::size_t end = AddressEnd(text, at);
    if (end <= at + scheme) {
      at += scheme;
      continue;
    }
    length += GraphemeCount(text.substr(from, at - from)) + charactersPerUrl;
    from = at = end;
  }
  return length + GraphemeCount(text.substr(from));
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
