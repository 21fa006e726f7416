#include "networks/telegram/telegram_post.h"

#include <vector>

#include "publishing/text_links.h"
#include "services/share_texts.h"

namespace quillbay {
namespace {

constexpr std::string_view kTags[] = {"b",    "strong",     "i",          "em",      "u",    "ins",
                                      "s",    "strike",     "del",        "a",       "code", "pre",
                                      "span", "tg-spoiler", "blockquote", "tg-emoji"};

bool KnownTag(std::string_view name) {
  for (const std::string_view known : kTags)
    if (known == name) return true;
  return false;
}

void AppendCodePoint(std::string& out, unsigned long c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A character reference at `html[at]` ("&"): appends what it stands for and
// returns its length, or 0 when it is not one Telegram knows.
std::size_t Reference(std::string_view html, std::size_t at, std::string& out) {
  const std::size_t semicolon = html.find(';', at);
  if (semicolon == std::string_view::npos || semicolon - at > 12) return 0;
  const std::string_view name = html.substr(at + 1, semicolon - at - 1);
  const std::pair<std::string_view, char> named[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}};
  for (const auto& [known, c] : named)
    if (name == known) {
      out += c;
      return semicolon - at + 1;
    }
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  unsigned long value = 0;
  for (const char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return 0;
    value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    if (value > 0x10FFFF) return 0;
  }
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  AppendCodePoint(out, value);
  return semicolon - at + 1;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += "\n\n";
    out += part;
  }
  return out;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string MessageHtml(const PostTexts& texts, std::string_view description) {
  const std::string title = Trimmed(texts.title);
  const std::string url = Trimmed(texts.url);
  std::string link;
  if (IsWebAddress(url))
    link = "<a href=\"" + HtmlEscape(url) + "\">" + HtmlEscape(url) + "</a>";
  else
    link = HtmlEscape(url);
  return Joined({title.empty() ? "" : "<b>" + HtmlEscape(title) + "</b>",
                 HtmlEscape(Trimmed(description)), link, HtmlEscape(Hashtags(texts.tags))});
}

// Escaped text with every web address in it a link.
std::string LinkedHtml(std::string_view text) {
  std::string html;
  std::size_t from = 0;
  for (const TextSpan& address : WebAddressesIn(text)) {
    html += HtmlEscape(text.substr(from, address.start - from));
    const std::string url = HtmlEscape(text.substr(address.start, address.end - address.start));
    html += "<a href=\"" + url + "\">" + url + "</a>";
    from = address.end;
  }
  return html + HtmlEscape(text.substr(from));
}

std::size_t PlainLength(const std::string& html) {
  const auto plain = TelegramPlainText(html);
  return plain ? Utf16Length(*plain) : std::size_t{0};
}

}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if ((u & 0xC0) != 0x80) ++units;  // a code point starts
    if ((u & 0xF8) == 0xF0) ++units;  // four bytes: a surrogate pair
  }
  return units;
}

std::optional<std::string> TelegramPlainText(std::string_view html) {
  std::string out;
  std::vector<std::string> open;
  std::size_t at = 0;
  while (at < html.size()) {
    const char c = html[at];
    if (c == '&') {
      const std::size_t used = Reference(html, at, out);
      if (used == 0) return std::nullopt;
      at += used;
      continue;
    }
    if (c != '<') {
      out += c;
      ++at;
      continue;
    }
    const std::size_t close = html.find('>', at);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view tag = html.substr(at + 1, close - at - 1);
    const bool closing = !tag.empty() && tag.front() == '/';
    if (closing) tag.remove_prefix(1);
    const std::size_t nameEnd = tag.find_first_of(" \t\n");
    std::string name(tag.substr(0, nameEnd));
    for (char& ch : name)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (!KnownTag(name)) return std::nullopt;
    if (closing) {
      if (open.empty() || open.back() != name) return std::nullopt;
      open.pop_back();
    } else {
      open.push_back(name);
    }
    at = close + 1;
  }
  if (!open.empty()) return std::nullopt;
  return out;
}

TelegramPost BuildEditedTelegramPost(const PostTexts& texts, std::string_view text) {
  TelegramPost post;
  const std::string url = Trimmed(texts.url);
  if (IsWebAddress(url)) post.previewUrl = url;
  const std::string typed = Trimmed(text);
  const std::string title = Trimmed(texts.title);
  const bool titleFirst =
      !title.empty() && typed.starts_with(title) &&
      (typed.size() == title.size() || typed[title.size()] == '\n' || typed[title.size()] == '\r');
  if (titleFirst)
    post.html = "<b>" + LinkedHtml(title) + "</b>" + LinkedHtml(typed.substr(title.size()));
  else
    post.html = LinkedHtml(typed);
  post.length = PlainLength(post.html);
  return post;
}

TelegramPost BuildTelegramPost(const PostTexts& texts) {
  TelegramPost post;
  const std::string url = Trimmed(texts.url);
  if (IsWebAddress(url)) post.previewUrl = url;
  const auto measure = [](const std::string& html) {
    const auto plain = TelegramPlainText(html);
    return plain ? Utf16Length(*plain) : std::size_t{0};
  };
  std::string description = texts.description;
  std::size_t allowed = CodePointCount(description);
  post.html = MessageHtml(texts, description);
  post.length = measure(post.html);
  // Each round cuts the description by what is over; a cut at a word
  // boundary only ever gives more room.
  while (post.length > kTelegramMessageLimit && !description.empty()) {
    const std::size_t over = post.length - kTelegramMessageLimit;
    allowed = allowed > over ? allowed - over : 0;
    description = ShortenAtWord(texts.description, allowed);
    post.html = MessageHtml(texts, description);
    post.length = measure(post.html);
  }
  return post;
}

}  // namespace quillbay
