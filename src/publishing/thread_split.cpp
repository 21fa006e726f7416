#include "publishing/thread_split.h"

#include <algorithm>
#include <cctype>

#include "publishing/graphemes.h"

namespace quillbay {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

std::string_view TrimmedEnd(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsWordByte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalnum(u) || c == '_';
}

// Where addresses run: from "http://" or "https://" (not inside a word) to
// the next blank. Wider than a network may count one, never narrower.
std::vector<std::pair<std::size_t, std::size_t>> Addresses(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t at = 0; at < text.size();) {
    const bool scheme = text.substr(at, 7) == "http://" || text.substr(at, 8) == "https://";
    if (!scheme || (at > 0 && IsWordByte(text[at - 1]))) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    found.emplace_back(at, end);
    at = end;
  }
  return found;
}

struct Splitting {
  std::string_view text;
  const PostRule& rule;
  std::vector<std::pair<std::size_t, std::size_t>> addresses;
  std::vector<std::size_t> tiers[3];  // sentence, line and grapheme ends

  bool InsideAnAddress(std::size_t offset) const {
    return std::any_of(addresses.begin(), addresses.end(),
                       [offset](const auto& a) { return a.first < offset && offset < a.second; });
  }

  bool Fits(std::string_view post) const {
    return rule.length(post) <= rule.limit &&
           (rule.byteLimit == 0 || post.size() <= rule.byteLimit);
  }

  // The furthest end of a part from `from` in `tier` that fits with
  // `number` after it, or 0. The length only grows with the end.
  std::size_t FurthestEnd(const std::vector<std::size_t>& tier, std::size_t from,
                          const std::string& number) const {
    auto low = std::upper_bound(tier.begin(), tier.end(), from);
    auto high = tier.end();
    std::size_t best = 0;
    while (low < high) {
      const auto middle = low + (high - low) / 2;
      const std::string post = std::string(TrimmedEnd(text.substr(from, *middle - from))) + number;
      if (Fits(post)) {
        best = *middle;
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return best;
  }

  // The parts' bodies, [from, to) each, with room for a number as long as
  // `number`.
  std::optional<std::vector<PostPiece>> Bodies(const std::string& number) const {
    std::vector<PostPiece> bodies;
    for (std::size_t from = SkipBlanks(text, 0); from < text.size();
         from = SkipBlanks(text, from)) {
      std::size_t end = 0;
      for (const auto& tier : tiers)
        if ((end = FurthestEnd(tier, from, number)) != 0) break;
      if (end == 0) return std::nullopt;
      const std::string_view body = TrimmedEnd(text.substr(from, end - from));
      bodies.push_back({from, from + body.size(), std::string(body)});
      from = end;
    }
    return bodies;
  }
};

std::vector<std::size_t> Outside(const Splitting& splitting, std::vector<std::size_t> offsets) {
  std::erase_if(offsets, [&](std::size_t at) { return splitting.InsideAnAddress(at); });
  return offsets;
}

}  // namespace

std::optional<std::vector<PostPiece>> SplitIntoPieces(std::string_view text, const PostRule& rule) {
  const std::size_t start = SkipBlanks(text, 0);
  const std::string_view whole = TrimmedEnd(text.substr(start));
  Splitting splitting{whole, rule, Addresses(whole), {}};
  if (splitting.Fits(whole))
    return std::vector<PostPiece>{{start, start + whole.size(), std::string(whole)}};
  splitting.tiers[0] = Outside(splitting, BreakOffsets(whole, TextBreak::kSentence));
  splitting.tiers[1] = Outside(splitting, BreakOffsets(whole, TextBreak::kLine));
  splitting.tiers[2] = Outside(splitting, BreakOffsets(whole, TextBreak::kGrapheme));
  // Room is kept for the widest number of as many digits as the count: when
  // the parts come to more digits, the split is made again with more room.
  for (std::string widest = "9"; widest.size() < 7; widest += '9') {
    auto pieces = splitting.Bodies(" " + widest + "/" + widest);
    if (!pieces) return std::nullopt;
    const std::string count = std::to_string(pieces->size());
    if (count.size() > widest.size()) continue;
    for (std::size_t i = 0; i < pieces->size(); ++i) {
      PostPiece& piece = (*pieces)[i];
      piece.from += start;
      piece.to += start;
      piece.text += " " + std::to_string(i + 1) + "/" + count;
    }
    return pieces;
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> SplitIntoPosts(std::string_view text,
                                                       const PostRule& rule) {
  auto pieces = SplitIntoPieces(text, rule);
  if (!pieces) return std::nullopt;
  std::vector<std::string> posts;
  for (PostPiece& piece : *pieces) posts.push_back(std::move(piece.text));
  return posts;
}

}  // namespace quillbay
