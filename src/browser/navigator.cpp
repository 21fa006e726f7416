#include "browser/navigator.h"

#include <utility>

#include "browser/start_page.h"

namespace quillbay {

Navigator::Navigator(BrowserHost& browser, std::function<std::string()> userName,
                     std::string programPath)
    : browser_(browser),
      programPath_(std::move(programPath)),
      pages_(browser, std::move(userName), programPath_) {
  browser_.SetBeforeNavigate(
      [this](std::string& address, bool& cancel) { OnBeforeNavigate(address, cancel); });
}

void Navigator::OpenStartPage() { quillbay::OpenStartPage(browser_, state_, programPath_); }

void Navigator::ShowPage(const std::string& name) { pages_.ShowBuiltInPage(name); }

void Navigator::OnBeforeNavigate(std::string& address, bool& cancel) {
  InterceptNavigation(state_, address, cancel,
                      [this](const std::string& page) { pages_.ShowBuiltInPage(page); });
}

}  // namespace quillbay
