#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace quillbay {

// State that the interception keeps for the rest of the program.
struct NavigationState {
  // The last reported address other than "about:blank", exactly as reported.
  std::string currentAddress;
  // False until the first internal address after start (or after the
  // start-up's reset) has been handled.
  bool startPageShown = false;
};

// The text after the last occurrence of `marker` (exact, case-sensitive);
// empty when it does not occur.
std::string TextAfterLast(std::string_view marker, std::string_view text);

// Handles the browser's before-navigate report: records the address, lets
// web and mail addresses through, and turns every other address into a
// built-in page: the navigation is cancelled and `showPage` is called with
// the page name. A failure of `showPage` leaves this function after the
// navigation has been cancelled and the state updated.
void InterceptNavigation(NavigationState& state, std::string& address, bool& cancel,
                         const std::function<void(const std::string& page)>& showPage);

// What becomes of a navigation that the engine asks about. The engine asks
// alike for the page and for every frame inside it, without saying which, so
// the answer rests on what is known for sure: where the address may go, what
// the main frame shows, and whether the program itself asked for it.
enum class NavigationRoute {
  // A web address (also about:blank, about:srcdoc, data: and blob:, which
  // frames load): loaded wherever it was asked for. The main frame's address
  // is reported when its load starts, which the engine tells for it alone.
  kLoad,
  // An internal address that the main frame asked for: the program's own
  // request, or a link of a page of the program's on show (those pages carry
  // no frames). Reported before anything loads.
  kReport,
  // An internal address asked for while a web page is on show: a frame's (or
  // that page's own script's), cancelled without a word.
  kIgnore,
};

// `mainFrameAddress` is what the main frame shows or is loading;
// `requestedByProgram` says that the program asked for exactly this address.
NavigationRoute RouteNavigation(std::string_view address, std::string_view mainFrameAddress,
                                bool requestedByProgram);

// Whether `address` is `caught` (an address of the program's own scheme that
// a server sends the view back to, such as a sign-in's redirect), bare or
// with a query or a fragment. Such an address is never loaded and never
// handed to the desktop: the program reads it.
bool IsCaughtAddress(std::string_view address, std::string_view caught);

}  // namespace quillbay
