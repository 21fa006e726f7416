#include "publishing/link_card.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "common/app_error.h"
#include "services/share_address.h"

namespace quillbay {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The value of attribute `name` inside one tag's text, or nullopt.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
  const std::string lower = Lower(tag);
  std::size_t pos = 0;
  while ((pos = lower.find(name, pos)) != std::string::npos) {
    const bool startsWord = pos > 0 && (lower[pos - 1] == ' ' || lower[pos - 1] == '\t' ||
                                        lower[pos - 1] == '\n' || lower[pos - 1] == '\r');
    std::size_t at = pos + name.size();
    while (at < lower.size() && lower[at] == ' ') ++at;
    if (!startsWord || at >= lower.size() || lower[at] != '=') {
      pos += name.size();
      continue;
    }
    ++at;
    while (at < lower.size() && lower[at] == ' ') ++at;
    if (at >= tag.size()) return std::nullopt;
    if (tag[at] == '"' || tag[at] == '\'') {
      const std::size_t end = tag.find(tag[at], at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      return std::string(tag.substr(at + 1, end - at - 1));
    }
    const std::size_t end = tag.find_first_of(" \t\r\n>", at);
    return std::string(tag.substr(at, end == std::string_view::npos ? end : end - at));
  }
  return std::nullopt;
}

std::string DecodeEntities(std::string text) {
  static const std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&amp;", "&"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [entity, plain] : kEntities)
      if (text.compare(i, entity.size(), entity) == 0) {
        out += plain;
        i += entity.size();
        replaced = true;
        break;
      }
    if (!replaced) out += text[i++];
  }
  return out;
}

// An address resolved against the page's: absolute, scheme-relative,
// root-relative or relative to the page's folder.
std::optional<std::string> Resolved(std::string address, std::string_view pageUrl) {
  while (!address.empty() && (address.front() == ' ' || address.front() == '\n'))
    address.erase(0, 1);
  while (!address.empty() && (address.back() == ' ' || address.back() == '\n')) address.pop_back();
  if (address.empty() || address.size() > 2048) return std::nullopt;
  if (address.find_first_of(" \t\r\n\"<>") != std::string::npos) return std::nullopt;
  if (IsWebAddress(address)) return address;
  if (!IsWebAddress(pageUrl)) return std::nullopt;
  const std::size_t schemeEnd = pageUrl.find("://") + 3;
  const std::size_t hostEnd = std::min(pageUrl.find_first_of("/?#", schemeEnd), pageUrl.size());
  if (address.rfind("//", 0) == 0) return std::string(pageUrl.substr(0, schemeEnd - 2)) + address;
  if (address.find(':') != std::string::npos && address.find(':') < address.find('/'))
    return std::nullopt;  // another scheme (data:, javascript:…)
  if (address.front() == '/') return std::string(pageUrl.substr(0, hostEnd)) + address;
  std::string_view path =
      pageUrl.substr(0, std::min(pageUrl.find_first_of("?#", hostEnd), pageUrl.size()));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash < hostEnd) return std::string(path) + "/" + address;
  return std::string(path.substr(0, slash + 1)) + address;
}

// A 2xx answer, or nullopt; `refusedAt` is the address of a connection into
// the user's own network that was refused.
std::optional<HttpReply> Get(HttpExchanger& http, const std::string& url,
                             std::optional<PageOrigin> namedBy, std::string& refusedAt) {
  HttpExchange request;
  request.url = url;
  request.maxRedirects = 5;
  request.namedBy = std::move(namedBy);
  try {
    HttpReply reply = http.Exchange(
        request, {std::chrono::seconds(5), std::chrono::seconds(10), 5 * 1024 * 1024});
    if (reply.status < 200 || reply.status > 299) return std::nullopt;
    return reply;
  } catch (const OwnNetworkRefused& refused) {
    refusedAt = refused.address();
    return std::nullopt;
  } catch (const AppError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> OgImageAddress(std::string_view html, std::string_view pageUrl) {
  const std::string lower = Lower(html);
  std::size_t pos = 0;
  while ((pos = lower.find("<meta", pos)) != std::string::npos) {
    const std::size_t end = lower.find('>', pos);
    if (end == std::string::npos) break;
    const std::string_view tag = html.substr(pos + 5, end - pos - 5);
    pos = end;
    auto kind = Attribute(tag, "property");
    if (!kind) kind = Attribute(tag, "name");
    if (!kind || (Lower(*kind) != "og:image" && Lower(*kind) != "og:image:url")) continue;
    const auto content = Attribute(tag, "content");
    if (!content) continue;
    return Resolved(DecodeEntities(*content), pageUrl);
  }
  return std::nullopt;
}

namespace {

// The content of the first <meta> whose property or name is one of `kinds`.
std::optional<std::string> MetaContent(std::string_view html,
                                       std::initializer_list<std::string_view> kinds) {
  const std::string lower = Lower(html);
  std::size_t pos = 0;
  while ((pos = lower.find("<meta", pos)) != std::string::npos) {
    const std::size_t end = lower.find('>', pos);
    if (end == std::string::npos) break;
    const std::string_view tag = html.substr(pos + 5, end - pos - 5);
    pos = end;
    auto kind = Attribute(tag, "property");
    if (!kind) kind = Attribute(tag, "name");
    if (!kind || std::find(kinds.begin(), kinds.end(), Lower(*kind)) == kinds.end()) continue;
    if (const auto content = Attribute(tag, "content")) return DecodeEntities(*content);
  }
  return std::nullopt;
}

// Runs of blanks as one space, none at the ends, at most `most` bytes (cut
// before a UTF-8 character's continuation bytes).
std::string Tidy(std::string text, std::size_t most = 1000) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.size() > most) {
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    if (!out.empty() && out.back() == ' ') out.pop_back();
  }
  return out;
}

}  // namespace

PageCard PageCardOf(std::string_view html) {
  PageCard card;
  if (const auto title = MetaContent(html, {"og:title"})) {
    card.title = Tidy(*title);
  } else {
    const std::string lower = Lower(html);
    const std::size_t open = lower.find("<title");
    const std::size_t start = open == std::string::npos ? open : lower.find('>', open);
    const std::size_t close = start == std::string::npos ? start : lower.find("</title", start);
    if (close != std::string::npos)
      card.title = Tidy(DecodeEntities(std::string(html.substr(start + 1, close - start - 1))));
  }
  auto description = MetaContent(html, {"og:description"});
  if (!description) description = MetaContent(html, {"description"});
  if (description) card.description = Tidy(*description);
  if (const auto site = MetaContent(html, {"og:site_name"})) card.siteName = Tidy(*site, 200);
  return card;
}

CardPicture FetchThumbnail(HttpExchanger& http, std::string_view pageUrl, PageCard* pageCard) {
  CardPicture none;
  if (!IsWebAddress(pageUrl)) {
    none.missing = "у записи нет адреса страницы";
    return none;
  }
  std::string refusedAt;
  const auto page = Get(http, std::string(pageUrl), std::nullopt, refusedAt);
  if (!page) {
    none.missing = "страница записи не загрузилась";
    return none;
  }
  if (pageCard) *pageCard = PageCardOf(page->body);
  const auto image = OgImageAddress(page->body, pageUrl);
  if (!image) {
    none.missing = "на странице записи её нет";
    return none;
  }
  // The page's own host is where it came from after its redirects.
  PageOrigin origin{WebHost(page->url.empty() ? std::string(pageUrl) : page->url), page->address};
  const auto picture = Get(http, *image, std::move(origin), refusedAt);
  if (!picture && !refusedAt.empty()) {
    none.missing = "она лежит во внутренней сети или на этом компьютере, по адресу " + refusedAt +
                   ", а страница записи — на другом сервере; такую картинку программа не "
                   "публикует";
    return none;
  }
  if (!picture) {
    none.missing = "она не загрузилась";
    return none;
  }
  return FitThumbnail(picture->body);
}

}  // namespace quillbay
