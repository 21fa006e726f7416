#include "browser/built_in_pages.h"

#include <cctype>
#include <cstdio>

#include "common/app_error.h"
#include "common/cp1251.h"
#include "common/embedded_resources.h"
#include "common/text.h"

namespace quillbay {
namespace {

constexpr std::string_view kNameToken = "<OrbUser>";
constexpr std::string_view kImageMarker = "\"im";
constexpr std::string_view kStartPage = "P1";

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string JoinTemplateLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 64);
  for (const auto& line : SplitLines(text)) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::string ResourceAddressPrefix(std::string_view programPath) {
  std::string out = "res://";
  for (char c : programPath) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || u >= 0x80) {
      out += c;
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", u);
      out += buf;
    }
  }
  out += '/';
  return out;
}

std::string PreparePageHtml(std::string_view text, std::string_view userName,
                            std::string_view programPath) {
  const std::string name = EscapeHtml(userName);
  const std::string prefix = ResourceAddressPrefix(programPath);
  std::string out;
  out.reserve(text.size() + 256);
  // One left-to-right pass over the template: every match is looked for in
  // the template's own text only, so a name or a program path that contains
  // "p1" or "\"im" arrives as it is.
  for (std::size_t i = 0; i < text.size();) {
    if (EqualIgnoreCaseAt(text, i, kNameToken)) {
      out += name;
      i += kNameToken.size();
    } else if (EqualIgnoreCaseAt(text, i, kImageMarker)) {
      out += "\"" + prefix + "im";
      i += kImageMarker.size();
    } else if (EqualIgnoreCaseAt(text, i, kStartPage)) {
      out += prefix + "P1";
      i += kStartPage.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

BuiltInPages::BuiltInPages(BrowserHost& browser, std::function<std::string()> userName,
                           std::string programPath)
    : browser_(browser), userName_(std::move(userName)), programPath_(std::move(programPath)) {}

std::string BuiltInPages::PreparedPage(const std::string& name) const {
  const auto resource = FindEmbeddedResource(name);
  if (!resource) throw AppError("Resource " + name + " not found");
  // The templates are windows-1251; the page goes to the browser as UTF-8.
  const std::string text = Cp1251ToUtf8(JoinTemplateLines(*resource));
  return PreparePageHtml(text, userName_(), programPath_);
}

void BuiltInPages::ShowBuiltInPage(const std::string& name) {
  browser_.WriteDocument(PreparedPage(name));
}

}  // namespace quillbay
