/*
 * Turns the raw bytes of an HTML page into plain UTF-8 texts and absolute addresses. PageCharset
 * settles the encoding first; ReadPostPage then parses the bytes under that name with libxml2 and
 * walks the tree once, only collecting candidates. Choosing between them, cleaning them and
 * resolving addresses wait until the walk is over, since a <base> or og:site_name may stand after
 * the elements that depend on it. An empty string means "not found" throughout and sends the
 * caller on to the next source.
 */
#include "reading/page_reading.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <memory>
#include <utility>

#include "common/text.h"
#include "reading/markup_text.h"

namespace quillbay {
namespace {

// A charset named in a page's head is looked for in this much of the page;
// browsers look in the first kilobyte, pages written by hand put it further.
constexpr std::size_t kCharsetScanBytes = 64 * 1024;
// So many elements of a page are looked at; a page of more is read as far.
constexpr std::size_t kMostElements = 200000;
// Enforced by AddTag, so a page stuffed with keywords cannot flood the tags field.
constexpr std::size_t kMostTags = 50;

// xmlFreeDoc frees the nodes along with the document, so a node pointer from a walk must not
// outlive its Doc.
struct DocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocDeleter>;

// NOERROR and NOWARNING stop libxml2 from printing about broken markup, and NONET keeps the parser
// off the network. IGNORE_ENC makes the charset passed to htmlReadMemory win over a <meta> in the
// page; without it the page could override what PageCharset decided.
constexpr int kHtmlOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                             HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC;

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The cast matters: UTF-8 bytes above 127 may be negative as plain char, and std::tolower is
  // undefined for those.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A missing attribute and an empty one both come back as an empty string. xmlGetProp hands over a
// copy, which has to be released with xmlFree.
std::string Attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, BAD_CAST name);
  if (value == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// Gathers the text of the node and of everything below it, so a link written as <a><b>x</b></a>
// still gives "x".
std::string TextContent(const xmlNode* node) {
  xmlChar* value = xmlNodeGetContent(node);
  if (value == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool NameIs(const xmlNode* node, const char* name) {
  return xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

// Whether a space-separated token list (rel="…") holds `token`.
bool HasToken(std::string_view list, std::string_view token) {
  std::size_t pos = 0;
  while (pos < list.size()) {
    // The last token has no blank after it, and std::min turns that npos into the end of the list.
    // For "nofollow tag" the tokens are 0 to 8 and 9 to 12, and the second matches "tag". Blanks
    // in a row only give empty tokens.
    const std::size_t end = std::min(list.find_first_of(" \t\r\n\f", pos), list.size());
    if (end - pos == token.size() && EqualIgnoreCaseAt(list, pos, token)) return true;
    pos = end + 1;
  }
  return false;
}

// Calls `visit` for every element in document order, without recursion.
template <typename Visit>
void ForEachElement(xmlNode* root, Visit visit) {
  // Counts elements alone; text and comment nodes are passed without using up the limit.
  std::size_t seen = 0;
  xmlNode* node = root;
  while (node != nullptr && seen < kMostElements) {
    if (node->type == XML_ELEMENT_NODE) {
      ++seen;
      visit(node);
    }
    // Depth first: the first child, else the next sibling, else the next sibling of the nearest
    // ancestor that has one. The climb from the last node ends above the document node, whose
    // parent is null, and that stops the loop.
    if (node->children != nullptr && node->type == XML_ELEMENT_NODE) {
      node = node->children;
      continue;
    }
    while (node != nullptr && node->next == nullptr) node = node->parent;
    if (node != nullptr) node = node->next;
  }
}

// Brings a declared charset to a lower-case name libxml2 can decode, or gives an empty string so
// that the caller tries its next source. Blanks and quotes around the name go first: "UTF8" in
// quotes becomes utf-8.
std::string SupportedCharset(std::string_view declared) {
  std::string name = Lower(Trimmed(declared));
  while (!name.empty() && (name.front() == '"' || name.front() == '\'')) name.erase(0, 1);
  while (!name.empty() && (name.back() == '"' || name.back() == '\'')) name.pop_back();
  name = Trimmed(name);
  // The length and character checks keep arbitrary page content away from the encoding lookup;
  // "utf-8//ignore", for one, fails on the slash.
  if (name.empty() || name.size() > 40) return {};
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' &&
        c != ':')
      return {};
  if (name == "utf8") name = "utf-8";
  if (name == "cp1251" || name == "win-1251" || name == "x-cp1251") name = "windows-1251";
  if (name == "utf-8") return name;
  // The handler is fetched only to learn whether one exists. It may hold a converter of its own,
  // so it is closed at once; the parser later looks the name up again.
  xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(name.c_str());
  if (handler == nullptr) return {};
  xmlCharEncCloseFunc(handler);
  return name;
}

// The charset="…" parameter of a Content-Type value.
std::string CharsetParameter(std::string_view contentType) {
  // A "charset" with no "=" after it does not end the search. "text/html; charset=UTF-8; x=1"
  // gives "UTF-8"; quotes and blanks are left for SupportedCharset to strip.
  for (std::size_t pos = 0; pos < contentType.size(); ++pos) {
    if (!EqualIgnoreCaseAt(contentType, pos, "charset")) continue;
    std::size_t at = pos + 7;
    while (at < contentType.size() && contentType[at] == ' ') ++at;
    if (at >= contentType.size() || contentType[at] != '=') continue;
    ++at;
    const std::size_t end = std::min(contentType.find(';', at), contentType.size());
    return std::string(contentType.substr(at, end - at));
  }
  return {};
}

// The charset a page's head declares, read from its first bytes parsed as
// Latin-1 (every byte a character, so the ASCII of the markup reads the same
// whatever the real set).
std::string DeclaredInPage(std::string_view body) {
  const std::string_view head = body.substr(0, std::min(body.size(), kCharsetScanBytes));
  Doc doc(htmlReadMemory(head.data(), static_cast<int>(head.size()), nullptr, "ISO-8859-1",
                         kHtmlOptions));
  if (!doc) return {};
  std::string found;
  ForEachElement(xmlDocGetRootElement(doc.get()), [&](xmlNode* node) {
    // The first declaration libxml2 can decode wins. An unusable one leaves `found` empty, so a
    // later <meta> still gets its chance.
    if (!found.empty() || !NameIs(node, "meta")) return;
    std::string charset = SupportedCharset(Attribute(node, "charset"));
    if (charset.empty() && Lower(Trimmed(Attribute(node, "http-equiv"))) == "content-type")
      charset = SupportedCharset(CharsetParameter(Attribute(node, "content")));
    found = charset;
  });
  return found;
}

// Valid UTF-8; a sequence cut by the end of the bytes (the fetch stops at a
// size) counts as valid.
bool IsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t more = 0;
    // The range allowed for the first byte after the lead. It is narrowed for four leads: E0 and
    // F0 to refuse overlong forms, ED to refuse surrogates, F4 to refuse anything above U+10FFFF.
    // Russian text in windows-1251 usually fails here quickly: "Пр" is CF F0, and F0 is above BF.
    unsigned int low = 0x80, high = 0xBF;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= more; ++k) {
      if (i + k >= bytes.size()) return true;
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += more + 1;
  }
  return true;
}

bool StartsWithUtf8Bom(std::string_view body) { return body.substr(0, 3) == "\xEF\xBB\xBF"; }

// The page's <title> less the site's name after one of the separators blogs
// put between them.
std::string WithoutSiteName(const std::string& title, const std::string& siteName) {
  // Takes off one suffix at most: "My post | Blog" with the site name "Blog" gives "My post". A
  // title that is nothing but the suffix is kept, because the size must be strictly greater.
  if (siteName.empty()) return title;
  for (const std::string_view separator : {" | ", " — ", " – ", " - ", " :: ", " « "}) {
    const std::string suffix = std::string(separator) + siteName;
    if (title.size() > suffix.size() &&
        EqualIgnoreCaseAt(title, title.size() - suffix.size(), suffix))
      return title.substr(0, title.size() - suffix.size());
  }
  return title;
}

// A comma would split the tag in the tags field: it becomes a blank.
void AddTag(std::vector<std::string>& tags, std::string_view text) {
  std::string tag(text);
  std::replace(tag.begin(), tag.end(), ',', ' ');
  tag = CollapseWhitespace(tag);
  // Duplicates are found without regard to case and the first spelling stays: "Linux" then "linux"
  // leaves "Linux". The sizes are compared too, since EqualIgnoreCaseAt alone would also accept a
  // mere beginning.
  if (tag.empty() || tags.size() >= kMostTags) return;
  for (const std::string& kept : tags)
    if (kept.size() == tag.size() && EqualIgnoreCaseAt(kept, 0, tag)) return;
  tags.push_back(std::move(tag));
}

}  // namespace

std::string PageCharset(std::string_view body, std::string_view contentType) {
  // Has to come before SupportedCharset, which already asks libxml2 for encodings.
  UseXmlLibrary();
  std::string charset = SupportedCharset(CharsetParameter(contentType));
  if (!charset.empty()) return charset;
  if (StartsWithUtf8Bom(body)) return "utf-8";
  if (body.substr(0, 2) == "\xFF\xFE") return "utf-16le";
  if (body.substr(0, 2) == "\xFE\xFF") return "utf-16be";
  charset = DeclaredInPage(body);
  if (!charset.empty()) return charset;
  // The fallback takes whatever is not UTF-8, so the result is never empty and ReadPostPage can
  // pass it straight to the parser.
  return IsUtf8(body) ? "utf-8" : "windows-1251";
}

PostPage ReadPostPage(std::string_view body, std::string_view contentType,
                      std::string_view pageAddress) {
  UseXmlLibrary();
  PostPage page;
  // htmlReadMemory takes its length as an int; a longer body would overflow the cast below.
  if (body.size() > INT_MAX) body = body.substr(0, INT_MAX);
  const std::string charset = PageCharset(body, contentType);
  // Removes the mark so that no U+FEFF stands before the markup. It stays when the header named
  // another charset, as the bytes are then read as that set.
  if (charset == "utf-8" && StartsWithUtf8Bom(body)) body.remove_prefix(3);
  Doc doc(htmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, charset.c_str(),
                         kHtmlOptions));
  if (!doc) return page;

  std::map<std::string, std::string> meta;  // first content per property or name
  std::vector<std::string> articleTags;
  std::vector<std::string> tagLinks;
  std::string title, canonical, baseHref;
  bool titleSeen = false;
  std::vector<std::string> feeds;
  ForEachElement(xmlDocGetRootElement(doc.get()), [&](xmlNode* node) {
    if (NameIs(node, "meta")) {
      // `property` is tried before `name`, so Open Graph and Twitter keys are found whichever
      // attribute the page uses for them.
      std::string key = Lower(Trimmed(Attribute(node, "property")));
      if (key.empty()) key = Lower(Trimmed(Attribute(node, "name")));
      if (key.empty()) return;
      const std::string content = Attribute(node, "content");
      // article:tag is the one key whose repeats are all kept. For the others emplace keeps the
      // first occurrence, even one with empty content.
      if (key == "article:tag")
        articleTags.push_back(content);
      else
        meta.emplace(key, content);
    } else if (NameIs(node, "title")) {
      // Later <title> elements, such as those inside inline SVG pictures, must not replace the
      // page's own.
      if (!titleSeen) title = TextContent(node);
      titleSeen = true;
    } else if (NameIs(node, "base")) {
      if (baseHref.empty()) baseHref = Attribute(node, "href");
    } else if (NameIs(node, "link")) {
      const std::string rel = Attribute(node, "rel");
      if (HasToken(rel, "canonical") && canonical.empty()) canonical = Attribute(node, "href");
      const std::string type = Lower(Trimmed(Attribute(node, "type")));
      if (HasToken(rel, "alternate") &&
          (type == "application/rss+xml" || type == "application/atom+xml" ||
           type == "application/rdf+xml"))
        feeds.push_back(Attribute(node, "href"));
      // A <link> has no text of its own, so its title attribute stands in for the tag; an <a>
      // gives its text.
      if (HasToken(rel, "tag")) tagLinks.push_back(Attribute(node, "title"));
    } else if (NameIs(node, "a")) {
      if (HasToken(Attribute(node, "rel"), "tag")) tagLinks.push_back(TextContent(node));
    }
  });

  // Tries the keys in the order given and passes over those that are absent or blank, so an empty
  // og:title does not hide twitter:title.
  const auto metaText = [&meta](std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      const auto found = meta.find(key);
      if (found == meta.end()) continue;
      std::string text = CollapseWhitespace(found->second);
      if (!text.empty()) return text;
    }
    return std::string();
  };

  page.title = metaText({"og:title", "twitter:title"});
  if (page.title.empty())
    page.title = WithoutSiteName(CollapseWhitespace(title), metaText({"og:site_name"}));

  // Goes past metaText because a description may hold markup. One that is empty once turned into
  // plain text lets the next key be tried.
  for (const char* key : {"og:description", "twitter:description", "description"}) {
    const auto found = meta.find(key);
    if (found != meta.end()) page.description = PlainTextOfHtml(found->second);
    if (!page.description.empty()) break;
  }

  // The three sources are never mixed: keywords count only when no article:tag gave a tag, and tag
  // links only when the keywords gave none either.
  for (const std::string& tag : articleTags) AddTag(page.tags, tag);
  if (page.tags.empty()) {
    const std::string keywords = metaText({"keywords"});
    std::size_t pos = 0;
    // The "<=" lets the piece after the last separator through. For "a;b" the pieces are 0 to 1
    // and 2 to 3, then pos is 4 and the loop ends.
    while (pos <= keywords.size()) {
      const std::size_t end = std::min(keywords.find_first_of(",;", pos), keywords.size());
      AddTag(page.tags, std::string_view(keywords).substr(pos, end - pos));
      pos = end + 1;
    }
  }
  if (page.tags.empty())
    for (const std::string& tag : tagLinks) AddTag(page.tags, tag);

  // A <base href> may itself be relative, so it is resolved against the page's address first; if
  // that fails, the page's address stays the base.
  std::string base(pageAddress);
  if (!baseHref.empty()) {
    std::string resolved = AbsoluteWebAddress(baseHref, pageAddress);
    if (!resolved.empty()) base = std::move(resolved);
  }
  page.image = AbsoluteWebAddress(metaText({"og:image", "og:image:url"}), base);
  page.canonical = AbsoluteWebAddress(canonical, base);
  if (page.canonical.empty()) page.canonical = AbsoluteWebAddress(metaText({"og:url"}), base);
  // Duplicates are compared after resolving, so "/feed" and the same feed written in full count as
  // one.
  for (const std::string& feed : feeds) {
    std::string address = AbsoluteWebAddress(feed, base);
    if (!address.empty() &&
        std::find(page.feeds.begin(), page.feeds.end(), address) == page.feeds.end())
      page.feeds.push_back(std::move(address));
  }
  return page;
}

// Cleans each tag again because not all lists come through AddTag; those of a feed's posts are
// joined here too. Duplicates are not dropped.
std::string JoinTags(const std::vector<std::string>& tags) {
  std::string joined;
  for (const std::string& tag : tags) {
    std::string clean = tag;
    std::replace(clean.begin(), clean.end(), ',', ' ');
    clean = CollapseWhitespace(clean);
    if (clean.empty()) continue;
    if (!joined.empty()) joined += ", ";
    joined += clean;
  }
  return joined;
}

}  // namespace quillbay
