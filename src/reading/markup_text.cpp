#include "reading/markup_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <memory>
#include <mutex>

#include "common/text.h"

namespace quillbay {
namespace {

void IgnoreXmlMessage(void*, const char*, ...) {}

struct DocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsBlockElement(const xmlChar* name) {
  static constexpr const char* kBlocks[] = {
      "p",  "br",    "div",        "li",      "ul",         "ol",    "tr",
      "td", "th",    "h1",         "h2",      "h3",         "h4",    "h5",
      "h6", "table", "section",    "article", "blockquote", "pre",   "hr",
      "dd", "dt",    "figcaption", "header",  "footer",     "aside", "nav"};
  for (const char* block : kBlocks)
    if (xmlStrcasecmp(name, reinterpret_cast<const xmlChar*>(block)) == 0) return true;
  return false;
}

void CollectText(const xmlNode* node, std::string& into, int depth) {
  // Deeper than this is no text anyone wrote for reading; the limit keeps a
  // crafted nest from exhausting the stack.
  if (depth > 256) return;
  for (const xmlNode* n = node; n != nullptr; n = n->next) {
    if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
      if (n->content != nullptr) into += reinterpret_cast<const char*>(n->content);
    } else if (n->type == XML_ELEMENT_NODE) {
      const bool hidden = xmlStrcasecmp(n->name, BAD_CAST "script") == 0 ||
                          xmlStrcasecmp(n->name, BAD_CAST "style") == 0 ||
                          xmlStrcasecmp(n->name, BAD_CAST "noscript") == 0 ||
                          xmlStrcasecmp(n->name, BAD_CAST "template") == 0;
      if (hidden) continue;
      const bool block = IsBlockElement(n->name);
      if (block) into += ' ';
      CollectText(n->children, into, depth + 1);
      if (block) into += ' ';
    }
  }
}

}  // namespace

void UseXmlLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    // Parsers are run with their own messages off; this keeps whatever slips
    // past the options (the encoding switches) off standard error too.
    xmlSetGenericErrorFunc(nullptr, &IgnoreXmlMessage);
  });
  // libxml2 keeps the generic handler per thread.
  xmlSetGenericErrorFunc(nullptr, &IgnoreXmlMessage);
}

// The length of the valid UTF-8 sequence at `i`, or 0.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

std::string CollapseWhitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pendingBlank = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t blank = 0;
    if (IsBlank(c)) blank = 1;
    // U+00A0 no-break space, the &nbsp; of every blog engine.
    else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0)
      blank = 2;
    if (blank != 0) {
      pendingBlank = !out.empty();
      i += blank;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      ++i;  // control characters are no text
      continue;
    }
    if (pendingBlank) out += ' ';
    pendingBlank = false;
    // A page that declares UTF-8 and is not gets U+FFFD for each byte that
    // is not, so a field never holds broken text.
    const std::size_t length = Utf8SequenceAt(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string PlainTextOfHtml(std::string_view html) {
  if (html.find_first_of("<&") == std::string_view::npos) return CollapseWhitespace(html);
  if (html.size() > INT_MAX) html = html.substr(0, INT_MAX);
  UseXmlLibrary();
  // The fragment goes inside a body of its own, so text before any tag is
  // kept as text rather than taken for the head.
  const std::string page = "<html><body>" + std::string(html) + "</body></html>";
  std::unique_ptr<xmlDoc, DocDeleter> doc(
      htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                     HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                         HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED | HTML_PARSE_IGNORE_ENC));
  if (!doc) return {};
  std::string text;
  CollectText(xmlDocGetRootElement(doc.get()), text, 0);
  return CollapseWhitespace(text);
}

std::string PlainTextOfNodes(const xmlNode* first) {
  std::string text;
  CollectText(first, text, 0);
  return CollapseWhitespace(text);
}

bool HasWebHost(std::string_view address) {
  std::size_t rest = 0;
  if (EqualIgnoreCaseAt(address, 0, "https://"))
    rest = 8;
  else if (EqualIgnoreCaseAt(address, 0, "http://"))
    rest = 7;
  else
    return false;
  return rest < address.size() && address[rest] != '/' && address[rest] != '?' &&
         address[rest] != '#';
}

std::string AbsoluteWebAddress(std::string_view reference, std::string_view base) {
  // A blank inside an address is a page author's slip that browsers mend
  // by encoding it; libxml2 would refuse the address.
  const std::string trimmed = ReplaceAllIgnoreCase(CollapseWhitespace(reference), " ", "%20");
  if (trimmed.empty() || trimmed.size() > 8192 || base.size() > 8192) return {};
  UseXmlLibrary();
  const std::string baseText(base);
  xmlChar* built = xmlBuildURI(BAD_CAST trimmed.c_str(), BAD_CAST baseText.c_str());
  if (built == nullptr) return {};
  std::string absolute;
  bool control = false;
  for (const xmlChar* c = built; *c != 0; ++c) {
    if (*c == ' ')
      absolute += "%20";
    else if (*c < 0x20 || *c == 0x7F)
      control = true;
    else
      absolute += static_cast<char>(*c);
  }
  xmlFree(built);
  if (control) return {};
  return HasWebHost(absolute) ? absolute : std::string();
}

}  // namespace quillbay
