#pragma once
#include <string>
#include <string_view>

struct _xmlNode;

// Text as pages and feeds hold it, made into the plain text of a field. All
// texts are UTF-8.
namespace quillbay {

// Readies libxml2 once per process, from whichever thread comes first; every
// reader calls it before parsing.
void UseXmlLibrary();

// Runs of blanks, tabs, line breaks and no-break spaces become one blank;
// none is left at either end. Other control characters are dropped, and
// each byte that is not part of valid UTF-8 becomes U+FFFD.
std::string CollapseWhitespace(std::string_view text);

// The text a reader sees of an HTML fragment: entities decoded, tags and the
// contents of scripts and styles dropped, a blank where a block or a line
// break stood, whitespace collapsed.
std::string PlainTextOfHtml(std::string_view html);

// The same of nodes already parsed: `first` and its following siblings.
std::string PlainTextOfNodes(const _xmlNode* first);

// `reference` resolved against `base` (both UTF-8), when the result is an
// http or https address; otherwise empty.
std::string AbsoluteWebAddress(std::string_view reference, std::string_view base);

// True for an address of the web with a host: http or https (any case), then
// something other than a slash, "?" or "#".
bool HasWebHost(std::string_view address);

}  // namespace quillbay
