#include "browser/page_scripts.h"

#include <stdexcept>

#include "common/embedded_resources.h"

namespace quillbay {

// Generated at build time from resources/scripts/ (see CMakeLists.txt).
extern const EmbeddedResource kPageScripts[];
extern const std::size_t kPageScriptCount;

namespace {

// The module every page script gets before its own text.
constexpr std::string_view kSharedModule = "text_fields";

std::string_view ScriptText(std::string_view name) {
  for (std::size_t i = 0; i < kPageScriptCount; ++i)
    if (kPageScripts[i].name == name)
      return {reinterpret_cast<const char*>(kPageScripts[i].data), kPageScripts[i].size};
  throw std::logic_error("no page script " + std::string(name) + " was built in");
}

}  // namespace

std::string PageScriptBody(std::string_view name) {
  if (name == kSharedModule) throw std::logic_error("text_fields is no page script of its own");
  std::string body(ScriptText(kSharedModule));
  body += '\n';
  body += ScriptText(name);
  return body;
}

}  // namespace quillbay
