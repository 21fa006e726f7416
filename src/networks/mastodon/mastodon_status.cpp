#include "networks/mastodon/mastodon_status.h"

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
    length += GraphemeCount(text.substr(from, address.start - from)) + charactersPerUrl;
    from = address.end;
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
