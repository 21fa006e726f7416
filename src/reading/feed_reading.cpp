#include "reading/feed_reading.h"

#include <libxml/hash.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "common/app_error.h"
#include "reading/feed_dates.h"
#include "reading/markup_text.h"
#include "reading/page_reading.h"

namespace quillbay {
namespace {

constexpr const char* kAtom = "http://www.w3.org/2005/Atom";
constexpr const char* kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr const char* kRss1 = "http://purl.org/rss/1.0/";
constexpr const char* kDublinCore = "http://purl.org/dc/elements/1.1/";
constexpr const char* kContent = "http://purl.org/rss/1.0/modules/content/";
constexpr std::size_t kMostPostsRead = 2000;
constexpr std::size_t kMostTags = 50;

// No network, no external DTD, no default attributes from one, entities left
// as references (no NOENT), libxml2's size and depth limits on (no HUGE).
constexpr int kFeedOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                             XML_PARSE_NOCDATA | XML_PARSE_NOXINCNODE;

enum class Format { kRss2, kAtom, kRdf };

struct ReaderDeleter {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

void IgnoreError(void*, xmlErrorPtr) {}

std::string Text(const xmlChar* text) {
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

std::string Owned(xmlChar* text) {
  std::string copy = Text(text);
  xmlFree(text);
  return copy;
}

bool Is(const xmlNode* node, const char* ns, const char* name) {
  if (node->type != XML_ELEMENT_NODE || xmlStrcmp(node->name, BAD_CAST name) != 0) return false;
  const xmlChar* href = node->ns != nullptr ? node->ns->href : nullptr;
  if (ns == nullptr) return href == nullptr;
  return href != nullptr && xmlStrcmp(href, BAD_CAST ns) == 0;
}

std::string Attribute(const xmlNode* node, const char* name) {
  return Owned(xmlGetProp(node, BAD_CAST name));
}

std::string Content(const xmlNode* node) { return Owned(xmlNodeGetContent(node)); }

// An Atom text construct: plain text, escaped HTML, or an XHTML div.
std::string AtomText(const xmlNode* node) {
  const std::string type = Attribute(node, "type");
  if (type == "html") return PlainTextOfHtml(Content(node));
  if (type == "xhtml") return PlainTextOfNodes(node->children);
  return CollapseWhitespace(Content(node));
}

std::string Base(const xmlNode* node, std::string_view feedAddress) {
  std::string base = Owned(xmlNodeGetBase(node->doc, node));
  std::string absolute = AbsoluteWebAddress(base, feedAddress);
  return absolute.empty() ? std::string(feedAddress) : absolute;
}

// A comma would split the tag in the tags field: it becomes a blank.
void AddTag(std::vector<std::string>& tags, std::string_view text) {
  std::string tag(text);
  std::replace(tag.begin(), tag.end(), ',', ' ');
  tag = CollapseWhitespace(tag);
  if (tag.empty() || tags.size() >= kMostTags) return;
  if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(std::move(tag));
}

FeedPost RssPost(const xmlNode* item, Format format, std::string_view feedAddress) {
  FeedPost post;
  const char* ns = format == Format::kRdf ? kRss1 : nullptr;
  std::string link, guid, description, encoded;
  for (const xmlNode* child = item->children; child != nullptr; child = child->next) {
    if (Is(child, ns, "title") && post.title.empty()) {
      post.title = CollapseWhitespace(Content(child));
    } else if (Is(child, ns, "link") && link.empty()) {
      link = Content(child);
    } else if (Is(child, nullptr, "guid") && post.id.empty()) {
      post.id = CollapseWhitespace(Content(child));
      if (Attribute(child, "isPermaLink") != "false") guid = Content(child);
    } else if (Is(child, ns, "description") && description.empty()) {
      description = Content(child);
    } else if (Is(child, kContent, "encoded") && encoded.empty()) {
      encoded = Content(child);
    } else if (Is(child, nullptr, "pubDate") || Is(child, kDublinCore, "date")) {
      if (!post.published) post.published = ParseFeedDate(Content(child));
    } else if (Is(child, nullptr, "category") || Is(child, kDublinCore, "subject")) {
      AddTag(post.tags, Content(child));
    }
  }
  const std::string base = Base(item, feedAddress);
  post.address = AbsoluteWebAddress(link, base);
  if (post.address.empty()) post.address = AbsoluteWebAddress(guid, base);
  post.description = PlainTextOfHtml(description.empty() ? encoded : description);
  // RSS 1.0 names its items by their rdf:about.
  if (post.id.empty() && format == Format::kRdf)
    post.id = Owned(xmlGetNsProp(item, BAD_CAST "about", BAD_CAST kRdf));
  if (post.id.empty()) post.id = post.address;
  return post;
}

FeedPost AtomPost(const xmlNode* entry, std::string_view feedAddress) {
  FeedPost post;
  const xmlNode* summary = nullptr;
  const xmlNode* content = nullptr;
  std::optional<std::int64_t> updated;
  for (const xmlNode* child = entry->children; child != nullptr; child = child->next) {
    if (Is(child, kAtom, "title") && post.title.empty()) {
      post.title = AtomText(child);
    } else if (Is(child, kAtom, "link")) {
      const std::string rel = Attribute(child, "rel");
      if (post.address.empty() && (rel.empty() || rel == "alternate"))
        post.address = AbsoluteWebAddress(Attribute(child, "href"), Base(child, feedAddress));
    } else if (Is(child, kAtom, "id") && post.id.empty()) {
      post.id = CollapseWhitespace(Content(child));
    } else if (Is(child, kAtom, "summary") && summary == nullptr) {
      summary = child;
    } else if (Is(child, kAtom, "content") && content == nullptr) {
      content = child;
    } else if (Is(child, kAtom, "published")) {
      if (!post.published) post.published = ParseRfc3339Date(Content(child));
    } else if (Is(child, kAtom, "updated")) {
      if (!updated) updated = ParseRfc3339Date(Content(child));
    } else if (Is(child, kAtom, "category")) {
      std::string label = Attribute(child, "label");
      AddTag(post.tags, label.empty() ? Attribute(child, "term") : label);
    }
  }
  if (!post.published) post.published = updated;
  if (post.id.empty()) post.id = post.address;
  // Content given by reference (src="…") has nothing to read here.
  if (summary != nullptr)
    post.description = AtomText(summary);
  else if (content != nullptr && Attribute(content, "src").empty())
    post.description = AtomText(content);
  return post;
}

// Whether a DTD declares any entity: a feed has no use for one, and
// declared entities are the way of entity-expansion and external entity
// attacks.
bool DeclaresEntities(const xmlDtd* dtd) {
  if (dtd == nullptr) return false;
  for (void* table : {dtd->entities, dtd->pentities})
    if (table != nullptr && xmlHashSize(static_cast<xmlHashTable*>(table)) > 0) return true;
  return false;
}

bool DeclaresEntities(const xmlDoc* doc) {
  return doc != nullptr && (DeclaresEntities(doc->intSubset) || DeclaresEntities(doc->extSubset));
}

struct DocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

[[noreturn]] void Refuse(const char* why) { throw AppError(why); }

}  // namespace

BlogFeed ReadBlogFeed(std::string_view body, std::string_view feedAddress, std::size_t postsKept) {
  UseXmlLibrary();
  body = body.substr(0, std::min(body.size(), kFeedBytesRead));
  const std::string url(feedAddress);
  // Declared before the reader, so freed after it.
  std::unique_ptr<xmlDoc, DocDeleter> askedDoc;
  std::unique_ptr<xmlTextReader, ReaderDeleter> reader(xmlReaderForMemory(
      body.data(), static_cast<int>(body.size()), url.c_str(), nullptr, kFeedOptions));
  if (!reader) Refuse("это не лента");
  xmlTextReaderSetStructuredErrorHandler(reader.get(), &IgnoreError, nullptr);

  BlogFeed feed;
  std::optional<Format> format;
  std::size_t postsRead = 0;
  bool broken = false;
  int step = xmlTextReaderRead(reader.get());
  while (step == 1) {
    const int type = xmlTextReaderNodeType(reader.get());
    if (type == XML_READER_TYPE_DOCUMENT_TYPE || type == XML_READER_TYPE_ENTITY_REFERENCE) {
      // The reader's own node, not its document: asking for the document
      // would make it the caller's and keep every node read after it.
      const xmlNode* node = xmlTextReaderCurrentNode(reader.get());
      if (type == XML_READER_TYPE_ENTITY_REFERENCE ||
          (node != nullptr && node->type == XML_DTD_NODE &&
           DeclaresEntities(reinterpret_cast<const xmlDtd*>(node))) ||
          (node != nullptr && DeclaresEntities(node->doc)))
        Refuse("лента объявляет свои сущности XML: такая лента не читается");
    }
    if (type != XML_READER_TYPE_ELEMENT) {
      step = xmlTextReaderRead(reader.get());
      continue;
    }
    const int depth = xmlTextReaderDepth(reader.get());
    const std::string name = Text(xmlTextReaderConstLocalName(reader.get()));
    const std::string ns = Text(xmlTextReaderConstNamespaceUri(reader.get()));
    if (!format) {
      if (name == "rss" && ns.empty())
        format = Format::kRss2;
      else if (name == "feed" && ns == kAtom)
        format = Format::kAtom;
      else if (name == "RDF" && ns == kRdf)
        format = Format::kRdf;
      else
        Refuse("это не лента RSS или Atom");
      step = xmlTextReaderRead(reader.get());
      continue;
    }
    const bool isPost = (*format == Format::kRss2 && depth == 2 && name == "item" && ns.empty()) ||
                        (*format == Format::kRdf && depth == 1 && name == "item" && ns == kRss1) ||
                        (*format == Format::kAtom && depth == 1 && name == "entry" && ns == kAtom);
    const bool isFeedTitle = feed.title.empty() && name == "title" &&
                             ((*format == Format::kRss2 && depth == 2 && ns.empty()) ||
                              (*format == Format::kRdf && depth == 2 && ns == kRss1) ||
                              (*format == Format::kAtom && depth == 1 && ns == kAtom));
    if (isPost || isFeedTitle) {
      const xmlNode* node = xmlTextReaderExpand(reader.get());
      if (node == nullptr) {
        broken = true;
        break;
      }
      if (isFeedTitle) {
        feed.title = *format == Format::kAtom ? AtomText(node) : CollapseWhitespace(Content(node));
      } else {
        FeedPost post = *format == Format::kAtom ? AtomPost(node, feedAddress)
                                                 : RssPost(node, *format, feedAddress);
        if (!post.address.empty()) feed.posts.push_back(std::move(post));
        if (++postsRead >= kMostPostsRead) break;
      }
      step = xmlTextReaderNext(reader.get());
      continue;
    }
    step = xmlTextReaderRead(reader.get());
  }
  if (step < 0) broken = true;
  // libxml2 may stop at an entity's expansion before the document's type
  // was reported. The document asked for is then this reader's to free.
  if (broken) {
    askedDoc.reset(xmlTextReaderCurrentDoc(reader.get()));
    if (DeclaresEntities(askedDoc.get()))
      Refuse("лента объявляет свои сущности XML: такая лента не читается");
  }
  if (!format) Refuse(broken ? "это не лента: ответ не читается как XML" : "это не лента");
  if (broken && feed.posts.empty()) Refuse("лента не читается как XML");

  std::stable_sort(feed.posts.begin(), feed.posts.end(), [](const FeedPost& a, const FeedPost& b) {
    if (a.published && b.published) return *a.published > *b.published;
    return a.published.has_value() && !b.published.has_value();
  });
  if (feed.posts.size() > postsKept) feed.posts.resize(postsKept);
  return feed;
}

}  // namespace quillbay
