#include "services/share_texts.h"

#include <cstdint>

namespace quillbay {
namespace {

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte,
// which then counts as a character of its own.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

struct CodePoint {
  std::uint32_t value;
  std::size_t length;
};

CodePoint DecodeAt(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = SequenceLength(lead);
  if (pos + length > text.size()) length = 1;
  if (length == 1) return {lead < 0x80 ? std::uint32_t{lead} : 0xFFFDu, 1};
  std::uint32_t value = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length};
}

// Whether a code point beyond ASCII is part of a word: letters of the Latin
// supplements, Greek, Cyrillic and the scripts after them, but not the
// Latin-1 signs, the general punctuation block, the symbol blocks or the
// ideographic punctuation.
bool IsWordCodePoint(std::uint32_t c) {
  if (c < 0x80) return IsAsciiAlnum(static_cast<unsigned char>(c)) || c == '_';
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, dingbats
  if (c >= 0x3000 && c <= 0x303F) return false;
  if (c >= 0xFE30 && c <= 0xFE4F) return false;
  if (c >= 0xFF00 && c <= 0xFF0F) return false;
  if (c == 0xFFFD) return false;
  return true;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

std::string PercentEncodeQueryValue(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(utf8.size() * 3);
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += ch;
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

std::vector<std::string> SplitTags(std::string_view typed) {
  std::vector<std::string> tags;
  while (true) {
    const std::size_t comma = typed.find(',');
    std::string tag = Trimmed(typed.substr(0, comma));
    if (!tag.empty()) tags.push_back(std::move(tag));
    if (comma == std::string_view::npos) break;
    typed.remove_prefix(comma + 1);
  }
  return tags;
}

std::string NormalisedTags(std::string_view typed) {
  std::string joined;
  for (const std::string& tag : SplitTags(typed)) {
    if (!joined.empty()) joined += ", ";
    joined += tag;
  }
  return joined;
}

std::string HashtagWord(std::string_view tag) {
  std::string word;
  for (std::size_t pos = 0; pos < tag.size();) {
    const CodePoint c = DecodeAt(tag, pos);
    if (IsWordCodePoint(c.value)) word.append(tag.substr(pos, c.length));
    pos += c.length;
  }
  return word;
}

std::string Hashtags(std::string_view typed) {
  std::string joined;
  for (const std::string& tag : SplitTags(typed)) {
    const std::string word = HashtagWord(tag);
    if (word.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += '#' + word;
  }
  return joined;
}

std::string HashtagNames(std::string_view typed) {
  std::string joined;
  for (const std::string& tag : SplitTags(typed)) {
    const std::string word = HashtagWord(tag);
    if (word.empty()) continue;
    if (!joined.empty()) joined += ',';
    joined += word;
  }
  return joined;
}

bool IsHostName(std::string_view text) {
  const std::size_t colon = text.find(':');
  std::string_view host = text.substr(0, colon);
  if (colon != std::string_view::npos) {
    const std::string_view port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    long value = 0;
    for (const char c : port) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
  }
  if (host.empty() || host.size() > 253) return false;
  while (true) {
    const std::size_t dot = host.find('.');
    const std::string_view label = host.substr(0, dot);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (const char c : label)
      if (!IsAsciiAlnum(static_cast<unsigned char>(c)) && c != '-') return false;
    if (dot == std::string_view::npos) return true;
    host.remove_prefix(dot + 1);
  }
}

std::string HtmlEscape(std::string_view utf8) {
  std::string escaped;
  escaped.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::size_t CodePointCount(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < utf8.size(); pos += DecodeAt(utf8, pos).length) ++count;
  return count;
}

std::string FirstCodePoints(std::string_view utf8, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < utf8.size(); ++n) pos += DecodeAt(utf8, pos).length;
  return std::string(utf8.substr(0, pos));
}

std::string ShortenAtWord(std::string_view utf8, std::size_t maxCodePoints) {
  if (CodePointCount(utf8) <= maxCodePoints) return std::string(utf8);
  if (maxCodePoints < 1) return {};
  std::string kept = FirstCodePoints(utf8, maxCodePoints - 1);
  // Cut at the last blank when the limit falls inside a word; a single long
  // word is cut where the limit falls.
  const bool insideWord = kept.size() < utf8.size() && !IsBlank(utf8[kept.size()]);
  if (insideWord) {
    const std::size_t blank = kept.find_last_of(" \t\r\n");
    if (blank != std::string::npos) kept.resize(blank);
  }
  // No blank or punctuation mark right before the ellipsis.
  while (!kept.empty()) {
    const char last = kept.back();
    if (IsBlank(last) || last == ',' || last == ';' || last == ':' || last == '-' || last == '.')
      kept.pop_back();
    else
      break;
  }
  return kept + "…";
}

}  // namespace quillbay
