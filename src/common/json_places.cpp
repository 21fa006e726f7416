#include "common/json_places.h"

#include <nlohmann/json.hpp>
#include <string>

namespace quillbay {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool EndsWord(char c) {
  return IsBlank(c) || c == ',' || c == ':' || c == '{' || c == '}' || c == '[' || c == ']' ||
         c == '"';
}

// A string literal's text as JSON reads it, escapes decoded.
std::optional<std::string> Decoded(std::string_view literal) {
  try {
    const nlohmann::json value = nlohmann::json::parse(literal.begin(), literal.end());
    if (value.is_string()) return value.get<std::string>();
  } catch (const nlohmann::json::exception&) {
  }
  return std::nullopt;
}

// Walks a JSON text byte by byte; every step stops at the end of the text.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {
    if (text_.starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
  }

  std::size_t Pos() const { return pos_; }
  bool AtEnd() const { return pos_ >= text_.size(); }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
  }

  bool Take(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  bool At(char c) const { return !AtEnd() && text_[pos_] == c; }

  // From the opening quote to one past the closing one; an escaped quote or
  // backslash does not end the string.
  bool SkipString() {
    if (!Take('"')) return false;
    while (!AtEnd()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (c == '\\') {
        if (AtEnd()) return false;
        ++pos_;
      }
    }
    return false;
  }

  // A string, an object or list with everything in it (brackets matched, so
  // a "]" inside a string or an object does not end a list), or a word or
  // number.
  bool SkipValue() {
    if (AtEnd()) return false;
    if (At('"')) return SkipString();
    if (At('{') || At('[')) return SkipNested();
    const std::size_t start = pos_;
    while (!AtEnd() && !EndsWord(text_[pos_])) ++pos_;
    return pos_ > start;
  }

  // The items of a list from its "[" to one past its "]".
  bool ReadList(std::vector<JsonSpan>& items) {
    if (!Take('[')) return false;
    SkipBlanks();
    if (Take(']')) return true;
    for (;;) {
      SkipBlanks();
      const std::size_t begin = pos_;
      if (!SkipValue()) return false;
      items.push_back({begin, pos_});
      SkipBlanks();
      if (Take(',')) continue;
      return Take(']');
    }
  }

 private:
  // Kept as a list of the closing brackets due rather than by recursion, so
  // that no nesting depth can exhaust the stack.
  bool SkipNested() {
    std::string due;
    do {
      if (AtEnd()) return false;
      const char c = text_[pos_];
      if (c == '"') {
        if (!SkipString()) return false;
        continue;
      }
      if (c == '{') {
        due.push_back('}');
      } else if (c == '[') {
        due.push_back(']');
      } else if (c == '}' || c == ']') {
        if (due.back() != c) return false;
        due.pop_back();
      }
      ++pos_;
    } while (!due.empty());
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::vector<JsonMemberPlace>> FindTopMembers(std::string_view text,
                                                           std::string_view key) {
  Scanner scanner(text);
  std::vector<JsonMemberPlace> found;
  scanner.SkipBlanks();
  if (!scanner.Take('{')) return std::nullopt;
  scanner.SkipBlanks();
  if (!scanner.Take('}')) {
    for (;;) {
      scanner.SkipBlanks();
      const std::size_t nameStart = scanner.Pos();
      if (!scanner.SkipString()) return std::nullopt;
      const auto name = Decoded(text.substr(nameStart, scanner.Pos() - nameStart));
      if (!name) return std::nullopt;
      scanner.SkipBlanks();
      if (!scanner.Take(':')) return std::nullopt;
      scanner.SkipBlanks();
      JsonMemberPlace place;
      place.value.begin = scanner.Pos();
      const bool wanted = *name == key;
      place.isList = wanted && scanner.At('[');
      if (!(place.isList ? scanner.ReadList(place.items) : scanner.SkipValue()))
        return std::nullopt;
      place.value.end = scanner.Pos();
      if (wanted) found.push_back(std::move(place));
      scanner.SkipBlanks();
      if (scanner.Take(',')) continue;
      if (scanner.Take('}')) break;
      return std::nullopt;
    }
  }
  // The parser reads a zero byte as the end of the text.
  scanner.SkipBlanks();
  if (!scanner.AtEnd() && !scanner.At('\0')) return std::nullopt;
  return found;
}

}  // namespace quillbay
