#pragma once
#include <string>

#include "browser/browser_host.h"
#include "browser/navigation_interception.h"

namespace quillbay {

// The start page's logo (an embedded resource) and its place on the page:
// the page's first content, at the body's margin (a page without a doctype
// keeps the first paragraph's margin off the top).
inline constexpr const char* kStartPageLogo = "IM0";
inline constexpr int kStartPageLogoX = 8;
inline constexpr int kStartPageLogoY = 8;

// "res://" + the program file's full path + "/P1".
std::string StartPageAddress(const std::string& programPath);

// Asks the browser for "about:blank" (so a document exists to write into) and
// then for the start page, which the navigation interception turns into the
// built-in page "P1". The engine reports a navigation only after the request
// has returned, so the flag is cleared after both requests and the start
// page's report still finds it false.
void OpenStartPage(BrowserHost& browser, NavigationState& state, const std::string& programPath);

}  // namespace quillbay
