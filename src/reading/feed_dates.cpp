#include "reading/feed_dates.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "common/text.h"

namespace quillbay {
namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar
// (Howard Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::optional<std::int64_t> Seconds(std::int64_t y, unsigned mo, unsigned d, unsigned h,
                                    unsigned mi, unsigned s, int offsetMinutes) {
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 ||
      mi > 59 || s > 60)
    return std::nullopt;
  return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s -
         static_cast<std::int64_t>(offsetMinutes) * 60;
}

// A cursor over the text that reads numbers of a given width and literal
// characters.
struct Cursor {
  std::string_view text;
  std::size_t pos = 0;

  bool AtEnd() const { return pos >= text.size(); }
  char Peek() const { return AtEnd() ? '\0' : text[pos]; }
  void SkipBlanks() {
    while (!AtEnd() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++pos;
    return true;
  }
  // Between `least` and `most` digits.
  std::optional<unsigned> Number(std::size_t least, std::size_t most) {
    std::size_t count = 0;
    unsigned value = 0;
    while (count < most && !AtEnd() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      value = value * 10 + static_cast<unsigned>(text[pos] - '0');
      ++pos;
      ++count;
    }
    if (count < least) return std::nullopt;
    return value;
  }
  std::string_view Word() {
    const std::size_t start = pos;
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(text[pos]))) ++pos;
    return text.substr(start, pos - start);
  }
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// "hh:mm" or "hh:mm:ss", the hour with at least minHourDigits digits; with
// fractions, "hh:mm:ss.fff" too (the fraction is read and dropped).
bool TimeOfDay(Cursor& at, unsigned minHourDigits, bool fractions, unsigned& hour, unsigned& minute,
               unsigned& second) {
  const auto h = at.Number(minHourDigits, 2);
  if (!h || !at.Take(':')) return false;
  const auto mi = at.Number(2, 2);
  if (!mi) return false;
  hour = *h;
  minute = *mi;
  if (!at.Take(':')) return true;
  const auto s = at.Number(2, 2);
  if (!s) return false;
  second = *s;
  return !(fractions && at.Take('.') && !at.Number(1, 64));
}

std::optional<int> ZoneMinutes(Cursor& at) {
  at.SkipBlanks();
  if (at.Peek() == '+' || at.Peek() == '-') {
    const int sign = at.Peek() == '-' ? -1 : 1;
    ++at.pos;
    const auto hours = at.Number(2, 2);
    if (!hours) return std::nullopt;
    at.Take(':');
    const auto minutes = at.Number(2, 2);
    if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    return sign * static_cast<int>(*hours * 60 + *minutes);
  }
  const std::string_view zone = at.Word();
  if (zone.empty()) return 0;  // no zone: read as UTC
  static constexpr struct {
    const char* name;
    int minutes;
  } kZones[] = {{"UT", 0},        {"UTC", 0},       {"GMT", 0},       {"Z", 0},
                {"EST", -5 * 60}, {"EDT", -4 * 60}, {"CST", -6 * 60}, {"CDT", -5 * 60},
                {"MST", -7 * 60}, {"MDT", -6 * 60}, {"PST", -8 * 60}, {"PDT", -7 * 60},
                {"MSK", 3 * 60}};
  for (const auto& known : kZones)
    if (zone.size() == std::char_traits<char>::length(known.name) &&
        EqualIgnoreCaseAt(zone, 0, known.name))
      return known.minutes;
  // The military letters and other names are too rare and too ambiguous to
  // guess at; they count as UTC, as RFC 2822 says of unknown zones.
  return 0;
}

}  // namespace

std::optional<std::int64_t> ParseRfc822Date(std::string_view text) {
  Cursor at{Trim(text)};
  // An optional day name and comma.
  const std::size_t start = at.pos;
  if (!at.Word().empty()) {
    at.SkipBlanks();
    if (!at.Take(',')) at.pos = start;
  }
  at.SkipBlanks();
  const auto day = at.Number(1, 2);
  at.SkipBlanks();
  const std::string_view monthName = at.Word();
  at.SkipBlanks();
  auto year = at.Number(2, 4);
  if (!day || !year || monthName.size() < 3) return std::nullopt;
  static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  unsigned month = 0;
  for (unsigned m = 0; m < 12; ++m)
    if (EqualIgnoreCaseAt(monthName, 0, kMonths[m])) month = m + 1;
  if (month == 0) return std::nullopt;
  if (*year < 100) *year += *year < 50 ? 2000 : 1900;
  at.SkipBlanks();
  unsigned hour = 0, minute = 0, second = 0;
  if (!at.AtEnd() && !TimeOfDay(at, 1, false, hour, minute, second)) return std::nullopt;
  const auto zone = ZoneMinutes(at);
  at.SkipBlanks();
  if (!zone || !at.AtEnd()) return std::nullopt;
  return Seconds(*year, month, *day, hour, minute, second, *zone);
}

std::optional<std::int64_t> ParseRfc3339Date(std::string_view text) {
  Cursor at{Trim(text)};
  const auto year = at.Number(4, 4);
  if (!year || !at.Take('-')) return std::nullopt;
  const auto month = at.Number(2, 2);
  if (!month || !at.Take('-')) return std::nullopt;
  const auto day = at.Number(2, 2);
  if (!day) return std::nullopt;
  unsigned hour = 0, minute = 0, second = 0;
  int zone = 0;
  if (!at.AtEnd()) {
    if (!at.Take('T') && !at.Take('t') && !at.Take(' ')) return std::nullopt;
    if (!TimeOfDay(at, 2, true, hour, minute, second)) return std::nullopt;
    if (at.Take('Z') || at.Take('z')) {
      zone = 0;
    } else if (at.Peek() == '+' || at.Peek() == '-') {
      const auto z = ZoneMinutes(at);
      if (!z) return std::nullopt;
      zone = *z;
    } else {
      return std::nullopt;
    }
  }
  if (!at.AtEnd()) return std::nullopt;
  return Seconds(*year, *month, *day, hour, minute, second, zone);
}

std::optional<std::int64_t> ParseFeedDate(std::string_view text) {
  if (auto seconds = ParseRfc3339Date(text)) return seconds;
  return ParseRfc822Date(text);
}

std::string FormatFeedDate(std::int64_t seconds) {
  // Civil from days (Howard Hinnant).
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", static_cast<int>(y % 10000), m, d,
                static_cast<int>(rest / 3600), static_cast<int>(rest % 3600 / 60));
  return text;
}

}  // namespace quillbay
