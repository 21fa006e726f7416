#include "services/share_address.h"

#include <algorithm>
#include <map>

#include "common/text.h"
#include "services/share_texts.h"
#include "services/tag_rewriting.h"

namespace quillbay {
namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// Replaces each placeholder by its value, left to right; a value is never
// looked into again, so a "{" typed in a text stays text.
std::string Substitute(std::string_view pattern, const Values& values,
                       std::string (*encode)(std::string_view)) {
  std::string out;
  while (!pattern.empty()) {
    const std::size_t open = pattern.find('{');
    out.append(pattern.substr(0, open));
    if (open == std::string_view::npos) break;
    const std::size_t close = pattern.find('}', open);
    if (close == std::string_view::npos) break;  // checked when the catalogue was read
    const auto value = values.find(pattern.substr(open + 1, close - open - 1));
    if (value != values.end()) out += encode ? encode(value->second) : value->second;
    pattern.remove_prefix(close + 1);
  }
  return out;
}

std::string AsIs(std::string_view text) { return std::string(text); }

// A composition whose parts are empty leaves blank lines: more than one blank
// line in a row, and blanks and line breaks at either end, are dropped.
std::string Tidied(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n' && out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n')
      continue;
    out += c;
  }
  const std::size_t first = out.find_first_not_of(" \n");
  if (first == std::string::npos) return {};
  const std::size_t last = out.find_last_not_of(" \n");
  return out.substr(first, last - first + 1);
}

Values TextValues(const PostTexts& texts, std::string description, bool html) {
  Values values{{"url", texts.url},
                {"title", texts.title},
                {"description", std::move(description)},
                {"tags", NormalisedTags(texts.tags)},
                {"hashtags", Hashtags(texts.tags)},
                {"hashtagnames", HashtagNames(texts.tags)}};
  if (html)
    for (auto& [name, value] : values) value = HtmlEscape(value);
  return values;
}

class Composer {
 public:
  Composer(const CatalogueService& service, const PostTexts& texts, TextMeasure measure)
      : service_(service), texts_(texts), measure_(measure) {}

  std::string Text(const std::string& description) const {
    return Tidied(
        Substitute(service_.text, TextValues(texts_, description, service_.htmlText), &AsIs));
  }

  // What the limit counts: the counted composition, with every address
  // standing in at the length the service counts it.
  std::size_t Counted(const std::string& description) const {
    PostTexts counted = texts_;
    if (service_.addressLength > 0) counted.url = std::string(service_.addressLength, 'x');
    Values values = TextValues(counted, description, service_.htmlText);
    values["text"] = Tidied(Substitute(service_.text, values, &AsIs));
    return measure_(Substitute(service_.counted, values, &AsIs));
  }

 private:
  const CatalogueService& service_;
  const PostTexts& texts_;
  TextMeasure measure_;
};

}  // namespace

std::optional<std::vector<std::string>> PlaceholdersOf(std::string_view pattern) {
  std::vector<std::string> names;
  while (!pattern.empty()) {
    const std::size_t open = pattern.find_first_of("{}");
    if (open == std::string_view::npos) break;
    if (pattern[open] == '}') return std::nullopt;
    const std::size_t close = pattern.find_first_of("{}", open + 1);
    if (close == std::string_view::npos || pattern[close] == '{') return std::nullopt;
    names.emplace_back(pattern.substr(open + 1, close - open - 1));
    pattern.remove_prefix(close + 1);
  }
  return names;
}

std::string ComposeShareText(const CatalogueService& service, const PostTexts& texts) {
  return ComposeShareText(service, texts, &CodePointCount);
}

std::string ComposeShareText(const CatalogueService& service, const PostTexts& texts,
                             TextMeasure measure) {
  const Composer composer(service, texts, measure);
  std::string description = texts.description;
  if (service.limit > 0) {
    const std::size_t whole = CodePointCount(description);
    std::size_t counted = composer.Counted(description);
    std::size_t allowed = whole;
    // One step usually fits; a cut at a word boundary only ever gives more
    // room, and each further step allows one character less.
    while (counted > service.limit && !description.empty()) {
      const std::size_t over = counted - service.limit;
      allowed = (allowed > over) ? allowed - over : 0;
      description = ShortenAtWord(texts.description, allowed);
      counted = composer.Counted(description);
      if (allowed == 0) description.clear();
    }
  }
  return composer.Text(description);
}

std::optional<std::string> ExpandShareAddress(const CatalogueService& service,
                                              const PostTexts& texts, std::string_view instance) {
  Values values = TextValues(texts, texts.description, false);
  values["text"] = ComposeShareText(service, texts);
  const auto names = PlaceholdersOf(service.address);
  const bool needsInstance =
      names && std::find(names->begin(), names->end(), "instance") != names->end();
  if (needsInstance && !IsHostName(instance)) return std::nullopt;
  // The instance is a checked host name and goes in as it is; everything
  // else is a query value.
  const std::string host(instance);
  std::string out;
  std::string_view pattern = service.address;
  while (!pattern.empty()) {
    const std::size_t open = pattern.find("{instance}");
    out += Substitute(pattern.substr(0, open), values, &PercentEncodeQueryValue);
    if (open == std::string_view::npos) break;
    out += host;
    pattern.remove_prefix(open + std::string_view("{instance}").size());
  }
  return out;
}

bool IsWebAddress(std::string_view address) {
  return StartsWithIgnoreCase(address, "http://") || StartsWithIgnoreCase(address, "https://");
}

std::string TagsInStyle(TagStyle style, std::string_view typed) {
  switch (style) {
    case TagStyle::kAsTyped:
      break;
    case TagStyle::kCommas:
      return NormalisedTags(typed);
    case TagStyle::kWords:
      return RewriteTags(TagRule::kWords, typed);
    case TagStyle::kJoined:
      return RewriteTags(TagRule::kMoemesto, typed);
    case TagStyle::kHashtags:
      return Hashtags(typed);
  }
  return std::string(typed);
}

}  // namespace quillbay
