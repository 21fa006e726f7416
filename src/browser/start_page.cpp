#include "browser/start_page.h"

#include "browser/built_in_pages.h"

namespace quillbay {

std::string StartPageAddress(const std::string& programPath) {
  return ResourceAddressPrefix(programPath) + "P1";
}

void OpenStartPage(BrowserHost& browser, NavigationState& state, const std::string& programPath) {
  browser.Navigate("about:blank");
  browser.Navigate(StartPageAddress(programPath));
  state.startPageShown = false;
}

}  // namespace quillbay
