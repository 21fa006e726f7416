#include "networks/mastodon/mastodon_lookup.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "networks/mastodon/mastodon_client.h"
#include "publishing/answer_fields.h"

namespace quillbay {
namespace {

using nlohmann::json;

// The server's clock and ours may differ by a few minutes; a status made
// before the post was first sent is another one.
constexpr auto kClockMargin = std::chrono::minutes(10);
constexpr std::size_t kMaxListed = 80;
constexpr std::size_t kMaxContent = 64 * 1024;

void AppendUtf8(std::string& out, unsigned long code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The text with its character references read; one that is not known is
// kept as written.
std::string ReadReferences(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\u00A0"}};
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    if (end == std::string_view::npos || end - i > 10) {
      out += text[i];
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    bool read = false;
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      unsigned long code = 0;
      read = !digits.empty();
      for (const char c : digits) {
        const int digit = c >= '0' && c <= '9'          ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        if (digit < 0) read = false;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit < 0 ? 0 : digit);
      }
      if (read) AppendUtf8(out, code);
    } else {
      for (const auto& [known, value] : kNamed)
        if (name == known) {
          out += value;
          read = true;
        }
    }
    if (read)
      i = end;
    else
      out += text[i];
  }
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The value of the attribute `name` in a tag's inside ("a href=\"…\" …").
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
  std::size_t at = tag.find_first_of(" \t\n\r/");
  while (at != std::string_view::npos && at < tag.size()) {
    at = tag.find_first_not_of(" \t\n\r/", at);
    if (at == std::string_view::npos) break;
    const std::size_t nameEnd = tag.find_first_of(" \t\n\r=/", at);
    const std::string attribute = LowerCase(tag.substr(at, nameEnd - at));
    at = nameEnd;
    if (at == std::string_view::npos || tag[at] != '=') continue;
    ++at;
    std::string_view value;
    if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
      const std::size_t close = tag.find(tag[at], at + 1);
      if (close == std::string_view::npos) return std::nullopt;
      value = tag.substr(at + 1, close - at - 1);
      at = close + 1;
    } else {
      const std::size_t close = tag.find_first_of(" \t\n\r", at);
      value = tag.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at);
      at = close;
    }
    if (attribute == name) return ReadReferences(value);
  }
  return std::nullopt;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// An address as a comparison goes by it: the scheme and host in lower case,
// every byte outside printable ASCII percent-encoded and every escape's
// digits in upper case, since the server may give the link it made of the
// address in its encoded form.
std::string ComparedAddress(std::string_view address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  const std::size_t scheme = address.find("://");
  const std::size_t hostEnd =
      scheme == std::string_view::npos ? 0 : address.find_first_of("/?#", scheme + 3);
  for (std::size_t i = 0; i < address.size(); ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else if (c == '%' && i + 2 < address.size() && IsHex(address[i + 1]) &&
               IsHex(address[i + 2])) {
      out += '%';
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(address[i + 1])));
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(address[i + 2])));
      i += 2;
    } else if (i < hostEnd) {
      out += static_cast<char>(std::tolower(c));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<MastodonListedStatus> ReadListed(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto status = ReadMastodonStatus(entry.dump());
  const auto created = StringField(entry, "created_at", 40);
  const auto content = entry.find("content");
  if (!status || !created || content == entry.end() || !content->is_string() ||
      content->get_ref<const std::string&>().size() > kMaxContent)
    return std::nullopt;
  const auto time = ReadIsoTime(*created);
  if (!time) return std::nullopt;
  MastodonListedStatus listed{std::move(*status), *time, false, {}, {}};
  const auto reblog = entry.find("reblog");
  listed.reblog = reblog != entry.end() && !reblog->is_null();
  listed.text = MastodonContentText(content->get_ref<const std::string&>(), &listed.links);
  const auto card = entry.find("card");
  if (card != entry.end() && card->is_object())
    if (const auto url = StringField(*card, "url", 2048)) listed.links.push_back(*url);
  return listed;
}

}  // namespace

std::string MastodonContentText(std::string_view html, std::vector<std::string>* links) {
  std::string text;
  std::size_t at = 0;
  while (at < html.size()) {
    const std::size_t open = html.find('<', at);
    text += ReadReferences(html.substr(at, open - at));
    if (open == std::string_view::npos) break;
    // A quoted attribute may hold a ">".
    std::size_t close = open + 1;
    char quote = 0;
    for (; close < html.size(); ++close) {
      if (quote) {
        if (html[close] == quote) quote = 0;
      } else if (html[close] == '"' || html[close] == '\'') {
        quote = html[close];
      } else if (html[close] == '>') {
        break;
      }
    }
    if (close >= html.size()) break;
    const std::string_view tag = html.substr(open + 1, close - open - 1);
    const std::string name = LowerCase(tag.substr(0, tag.find_first_of(" \t\n\r/>", 1)));
    if (name == "br" || name == "/p") text += '\n';
    if (name == "a" && links)
      if (const auto href = Attribute(tag, "href")) links->push_back(*href);
    at = close + 1;
  }
  return text;
}

std::optional<std::vector<MastodonListedStatus>> ReadMastodonStatusList(std::string_view body) {
  const json parsed = json::parse(body.begin(), body.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
  // An entry left out could be the post: a list with one not of the shape
  // is no answer to go by.
  if (parsed.size() > kMaxListed) return std::nullopt;
  std::vector<MastodonListedStatus> listed;
  for (const json& entry : parsed) {
    auto status = ReadListed(entry);
    if (!status) return std::nullopt;
    listed.push_back(std::move(*status));
  }
  return listed;
}

std::optional<MastodonStatus> FindMadeStatus(const std::vector<MastodonListedStatus>& listed,
                                             std::string_view address, std::string_view title,
                                             std::chrono::system_clock::time_point since) {
  const std::string wanted = Trimmed(title);
  if (address.empty() || wanted.empty()) return std::nullopt;
  const std::string compared = ComparedAddress(address);
  for (const MastodonListedStatus& entry : listed) {
    if (entry.reblog || entry.created < since - kClockMargin) continue;
    bool linked = false;
    for (const std::string& link : entry.links)
      linked = linked || ComparedAddress(link) == compared;
    if (linked && entry.text.find(wanted) != std::string::npos) return entry.status;
  }
  return std::nullopt;
}

bool ReachesBefore(const std::vector<MastodonListedStatus>& listed,
                   std::chrono::system_clock::time_point since) {
  for (const MastodonListedStatus& entry : listed)
    if (entry.created < since - kClockMargin) return true;
  return false;
}

}  // namespace quillbay
