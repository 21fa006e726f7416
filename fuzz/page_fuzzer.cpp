// Page preparation: a user's name and a program path put into each built-in
// page, and into templates made up by the fuzzer. The name must arrive
// HTML-escaped, nothing of the template may be lost, and the output may hold
// no "<" that the template did not have.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "browser/built_in_pages.h"
#include "common/cp1251.h"
#include "common/embedded_resources.h"
#include "fuzz_check.h"

namespace {

using namespace quillbay;
using fuzz::Check;

bool StandsAt(std::string_view text, std::size_t at, std::string_view pattern) {
  if (at > text.size() || text.size() - at < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) !=
        std::tolower(static_cast<unsigned char>(pattern[i])))
      return false;
  return true;
}

// Walks the template and the output side by side: each token of the template
// must stand in the output as its replacement, every other byte as itself,
// and the output must end where the template does.
void CheckPrepared(std::string_view page, std::string_view name, std::string_view path) {
  const std::string out = PreparePageHtml(page, name, path);
  std::string escaped;
  for (char c : name) {
    if (c == '&')
      escaped += "&amp;";
    else if (c == '<')
      escaped += "&lt;";
    else if (c == '>')
      escaped += "&gt;";
    else if (c == '"')
      escaped += "&quot;";
    else
      escaped += c;
  }
  const std::string prefix = ResourceAddressPrefix(path);
  Check(prefix.find_first_of("<>\"'& \t\r\n#?") == std::string::npos, "address prefix is inert");

  const std::string image = "\"" + prefix + "im";
  const std::string start = prefix + "P1";
  std::size_t o = 0;
  std::size_t tokens = 0;
  for (std::size_t i = 0; i < page.size();) {
    if (StandsAt(page, i, "<OrbUser>")) {
      Check(out.compare(o, escaped.size(), escaped) == 0, "name in place of its token");
      o += escaped.size();
      i += 9;
      ++tokens;
    } else if (StandsAt(page, i, "\"im")) {
      Check(out.compare(o, image.size(), image) == 0, "image address in place");
      o += image.size();
      i += 3;
    } else if (StandsAt(page, i, "P1")) {
      Check(out.compare(o, start.size(), start) == 0, "start page address in place");
      o += start.size();
      i += 2;
    } else {
      Check(o < out.size() && out[o] == page[i], "template text kept");
      ++o;
      ++i;
    }
  }
  Check(o == out.size(), "nothing added at the end");
  const auto count = [](std::string_view text) {
    return std::count(text.begin(), text.end(), '<');
  };
  Check(count(out) == count(page) - static_cast<long>(tokens), "no new '<'");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::size_t which = input.ConsumeIntegralInRange<std::size_t>(0, 5);
  const std::string name = input.ConsumeRandomLengthString(256);
  const std::string path = input.ConsumeRandomLengthString(256);
  const std::string madeUp = input.ConsumeRemainingBytesAsString();
  // The built-in pages as the program prepares them: joined and decoded.
  static const std::vector<std::string> pages = [] {
    std::vector<std::string> texts;
    for (const char* page : {"P1", "P2", "P3", "P4", "P5"}) {
      const auto resource = FindEmbeddedResource(page);
      Check(resource.has_value(), "built-in page present");
      texts.push_back(Cp1251ToUtf8(JoinTemplateLines(*resource)));
    }
    return texts;
  }();
  // One page per input: a built-in one, or the template the input makes up.
  CheckPrepared(which < pages.size() ? pages[which] : madeUp, name, path);
  return 0;
}
