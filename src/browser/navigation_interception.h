#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace quillbay {

// State that the interception keeps for the rest of the program.
struct NavigationState {
  // The last reported address other than "about:blank", exactly as reported.
  std::string CurrentAddress;
  // False until the first internal address after start (or after the
  // start-up's reset) has been handled.
  bool StartPageShown = false;
};

// The text after the first occurrence of `marker` (exact, case-sensitive);
// empty when it does not occur.
std::string TextAfter(std::string_view marker, std::string_view text);

// The same, after the last occurrence.
std::string TextAfterLast(std::string_view marker, std::string_view text);

// Handles the browser's before-navigate report: records the address, lets
// web and mail addresses through, and turns every other address into a
// built-in page: the navigation is cancelled and `showPage` is called with
// the page name. A failure of `showPage` leaves this function after the
// navigation has been cancelled and the state updated.
void InterceptNavigation(NavigationState& state, std::string& address, bool& cancel,
                         const std::function<void(const std::string& page)>& showPage);

}  // namespace quillbay
