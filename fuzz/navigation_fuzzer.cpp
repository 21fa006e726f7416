// The navigation rules: whatever address the browser reports, the decision
// is one of the documented outcomes (about:blank ignored; web and mail
// addresses let through and recorded; anything else recorded, cancelled and
// turned into exactly one built-in page request).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "browser/navigation_interception.h"
#include "common/app_error.h"
#include "fuzz_check.h"

namespace {

using namespace quillbay;
using fuzz::Check;

// Removes every occurrence of `word`, ignoring case, in one pass from the left.
std::string WithoutWord(const std::string& text, const std::string& word) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool match = text.size() - i >= word.size();
    for (std::size_t k = 0; match && k < word.size(); ++k)
      match = std::tolower(static_cast<unsigned char>(text[i + k])) == word[k];
    if (match) {
      i += word.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool startPageShown = data[0] & 1;
  const bool pageFails = data[0] & 2;
  const std::string reported(reinterpret_cast<const char*>(data + 1), size - 1);

  NavigationState state;
  state.currentAddress = "before";
  state.startPageShown = startPageShown;
  std::string address = reported;
  bool cancel = false;
  std::vector<std::string> pages;
  bool failed = false;
  try {
    InterceptNavigation(state, address, cancel, [&](const std::string& page) {
      pages.push_back(page);
      if (pageFails) throw AppError("Resource " + page + " not found");
    });
  } catch (const AppError&) {
    failed = true;
  }

  if (reported == "about:blank") {
    Check(!cancel && pages.empty() && address == reported, "about:blank proceeds untouched");
    Check(state.currentAddress == "before" && state.startPageShown == startPageShown,
          "about:blank changes no state");
    return 0;
  }
  Check(state.currentAddress == reported, "the address is recorded as reported");
  if (reported.starts_with("http") || reported.starts_with("mailto:")) {
    Check(!cancel && pages.empty() && address == reported, "web and mail addresses proceed");
    Check(state.startPageShown == startPageShown, "no page shown");
    return 0;
  }
  Check(cancel, "internal addresses are cancelled");
  Check(state.startPageShown, "the start page counts as shown");
  Check(pages.size() == 1, "exactly one page");
  Check(failed == pageFails, "a page's failure leaves the handler");
  const std::string rewritten = WithoutWord(reported, "about:");
  Check(address == rewritten, "every about: removed from the address");
  if (!startPageShown) {
    const std::size_t marker = rewritten.rfind("/P");
    Check(pages[0] == "P" + (marker == std::string::npos ? "" : rewritten.substr(marker + 2)),
          "the start page's name follows the last /P");
  } else {
    Check(pages[0] == WithoutWord(rewritten, "blank"), "a link's page name");
  }
  return 0;
}
