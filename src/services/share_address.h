#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/catalogue_service.h"

namespace quillbay {

// The post's four texts as typed.
struct PostTexts {
  std::string url, title, description, tags;
};

// Placeholders of a share address template. {tags} is "a, b, c", {hashtags}
// "#a #b", {hashtagnames} "a,b", {text} the service's own composition of the
// others, {instance} the user's server of an instance service.
inline constexpr std::array<std::string_view, 8> kAddressPlaceholders = {
    "url", "title", "description", "tags", "hashtags", "hashtagnames", "text", "instance"};
// Placeholders of the {text} composition.
inline constexpr std::array<std::string_view, 6> kTextPlaceholders = {
    "url", "title", "description", "tags", "hashtags", "hashtagnames"};

// The placeholder names of a template in order; nullopt when a "{" has no
// "}" or a "}" no "{".
std::optional<std::vector<std::string>> PlaceholdersOf(std::string_view pattern);

// The service's {text}: its composition of the post's texts, with the
// description shortened at a word boundary with "…" when the counted text
// would pass the service's limit (the address and the title are never cut).
std::string ComposeShareText(const CatalogueService& service, const PostTexts& texts);

// The same composition with the limit applied to `measure` of the counted
// text instead of its code points: a service that counts in other units (a
// post's graphemes, with a byte cap folded in) gives its own measure.
using TextMeasure = std::size_t (*)(std::string_view text);
std::string ComposeShareText(const CatalogueService& service, const PostTexts& texts,
                             TextMeasure measure);

// The address of the service's share page for the post: every placeholder
// replaced by its value percent-encoded as a query component, {instance} by
// `instance`. nullopt when the template needs an instance and `instance` is
// no host name (letters, digits, dots, hyphens and an optional port).
std::optional<std::string> ExpandShareAddress(const CatalogueService& service,
                                              const PostTexts& texts, std::string_view instance);

// True when the address begins with "http://" or "https://", in any case:
// a web page, which opens in the program's own view.
bool IsWebAddress(std::string_view address);

// The tags as a form service wants them.
std::string TagsInStyle(TagStyle style, std::string_view typed);

}  // namespace quillbay
