#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// A service beyond the thirteen, as the services catalogue (shipped with the
// program or the user's services.json) describes it.
namespace quillbay {

// A service's id: 1 to 32 of a-z, 0-9, "_" and "-". It names the service's
// button and its marks in the settings.
inline constexpr std::size_t kMaxServiceIdLength = 32;
// An app id's digits at most: VK ID's are 8 today, and a bound keeps an id
// that is no number out of the sign-in address.
inline constexpr std::size_t kMaxAppIdLength = 20;

constexpr bool IsServiceIdCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

constexpr bool IsServiceId(std::string_view id) {
  if (id.empty() || id.size() > kMaxServiceIdLength) return false;
  for (const char c : id)
    if (!IsServiceIdCharacter(c)) return false;
  return true;
}

// How a form service wants the tags text.
enum class TagStyle {
  kAsTyped,   // unchanged
  kCommas,    // "a, b, c"
  kWords,     // every word separated by a blank
  kJoined,    // tags separated by blanks, the words of a tag joined by "_"
  kHashtags,  // "#a #b"
};

// The names of the tag styles in a catalogue's "tagStyle".
inline constexpr std::array<std::pair<TagStyle, std::string_view>, 5> kTagStyleNames = {{
    {TagStyle::kAsTyped, "asTyped"},
    {TagStyle::kCommas, "commas"},
    {TagStyle::kWords, "words"},
    {TagStyle::kJoined, "joined"},
    {TagStyle::kHashtags, "hashtags"},
}};

constexpr std::string_view TagStyleName(TagStyle style) {
  for (const auto& [named, name] : kTagStyleNames)
    if (named == style) return name;
  return kTagStyleNames.front().second;
}

constexpr std::optional<TagStyle> TagStyleNamed(std::string_view name) {
  for (const auto& [style, named] : kTagStyleNames)
    if (named == name) return style;
  return std::nullopt;
}

// CSS selectors of a form's fields, one per text; empty: the form has none.
struct FormSelectors {
  std::string url, title, description, tags;

  bool operator==(const FormSelectors&) const = default;
};

struct CatalogueService {
  std::string id;                   // also the window name of its button
  std::string name;                 // as its button shows it
  std::uint32_t colour = 0x257AAD;  // 0xRRGGBB of its button's square and name

  // A share service takes the post through the address of its share page:
  // this template, with placeholders such as {url} (see share_address.h).
  // Empty for a form service.
  std::string address;
  std::string text;                // what {text} is made of
  bool htmlText = false;           // the texts inside {text} are HTML-escaped
  std::string counted = "{text}";  // what the limit counts
  std::size_t limit = 0;           // in characters; 0: none
  std::size_t addressLength = 0;   // what an address counts towards the limit; 0: its length

  // A form service is filled on its add page, recognised by the address
  // prefix, through a CSS selector per text.
  std::string addPage;
  std::string recognise;
  FormSelectors selectors;
  TagStyle tagStyle = TagStyle::kAsTyped;

  // The app a network's sign-in goes through (VK ID's app id, digits);
  // empty: none is given, and the network cannot be signed in to.
  std::string appId;

  bool IsShare() const { return !address.empty(); }

  // Every field: what the file gives back is checked against all of them.
  bool operator==(const CatalogueService&) const = default;
};

}  // namespace quillbay
