#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

// Seconds since 1970-01-01 UTC of a feed's date, or nothing when the text is
// not one. RSS 2.0 writes RFC 822 dates ("Wed, 02 Oct 2002 13:00:00 GMT",
// "+0300", the North American zones, two-digit years, no seconds or no day
// name); Atom and RSS 1.0 write RFC 3339 ("2002-10-02T10:00:00-05:00",
// "Z", fractions of a second, a blank for the "T").
std::optional<std::int64_t> ParseRfc822Date(std::string_view text);
std::optional<std::int64_t> ParseRfc3339Date(std::string_view text);

// Either of the two, whichever the text is.
std::optional<std::int64_t> ParseFeedDate(std::string_view text);

// "2002-10-02 13:00" in UTC, for a list of posts.
std::string FormatFeedDate(std::int64_t seconds);

}  // namespace quillbay
