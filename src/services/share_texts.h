#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The text work behind a share page's address: tags as lists and hashtags,
// percent-encoding, host names and shortening to a limit. All texts are UTF-8.
namespace quillbay {

// Percent-encodes text for a query component: everything but the unreserved
// characters (A-Z a-z 0-9 - . _ ~) becomes %XX of its UTF-8 bytes, so "&",
// "#", "+", "=", "?", "%", quotes and line breaks never split or end a
// parameter.
std::string PercentEncodeQueryValue(std::string_view utf8);

// The tags as typed, split at commas, each trimmed of blanks; empty ones are
// dropped.
std::vector<std::string> SplitTags(std::string_view typed);

// "a, b, c".
std::string NormalisedTags(std::string_view typed);

// One tag as a hashtag word without "#": letters (Cyrillic and other scripts
// included), digits and "_" kept, blanks and punctuation dropped so the words
// of the tag join into one.
std::string HashtagWord(std::string_view tag);

// "#a #b": every tag as a hashtag; a tag that keeps no letter or digit is
// dropped.
std::string Hashtags(std::string_view typed);

// "a,b": the hashtag words separated by commas, for services that take
// hashtags as a list without "#".
std::string HashtagNames(std::string_view typed);

// A host name with an optional port: labels of letters, digits and hyphens
// (no hyphen at either end) separated by dots, then ":" and 1 to 65535.
bool IsHostName(std::string_view text);

// & < > " ' as character references.
std::string HtmlEscape(std::string_view utf8);

// The number of Unicode code points.
std::size_t CodePointCount(std::string_view utf8);

// The first `count` code points of the text.
std::string FirstCodePoints(std::string_view utf8, std::size_t count);

// The text cut to at most `maxCodePoints` code points including a closing
// "…": at the last blank within the allowed part when there is one, with the
// blanks and punctuation before the cut dropped. A text that fits is returned
// as it is; a limit below 1 gives "".
std::string ShortenAtWord(std::string_view utf8, std::size_t maxCodePoints);

}  // namespace quillbay
