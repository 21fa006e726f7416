#pragma once
#include <functional>
#include <string>

#include "browser/browser_host.h"
#include "browser/built_in_pages.h"
#include "browser/navigation_interception.h"

namespace quillbay {

// What the browser's navigations mean to the program: web pages load, the
// program's own addresses show its built-in pages. The navigator owns the
// navigation state and the built-in pages and is the browser's one
// before-navigate handler from its construction on, so it must outlive every
// navigation of `browser`.
class Navigator {
 public:
  Navigator(BrowserHost& browser, std::function<std::string()> userName, std::string programPath);
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;

  // The built-in start page, shown through the same rules as any other.
  void OpenStartPage();
  // A built-in page by name ("P1" ... "P5"); throws AppError when there is
  // no such page.
  void ShowPage(const std::string& name);

  // The last address reported for the page (not its frames), exactly as
  // reported; the fill recognises the service from it.
  const std::string& CurrentAddress() const { return state_.currentAddress; }
  bool StartPageShown() const { return state_.startPageShown; }

 private:
  void OnBeforeNavigate(std::string& address, bool& cancel);

  BrowserHost& browser_;
  std::string programPath_;
  NavigationState state_;
  BuiltInPages pages_;
};

}  // namespace quillbay
