#include "browser/navigation_interception.h"

#include "common/text.h"

namespace quillbay {

std::string TextAfterLast(std::string_view marker, std::string_view text) {
  const auto pos = text.rfind(marker);
  if (pos == std::string_view::npos) return {};
  return std::string(text.substr(pos + marker.size()));
}

void InterceptNavigation(NavigationState& state, std::string& address, bool& cancel,
                         const std::function<void(const std::string& page)>& showPage) {
  if (address == "about:blank") return;
  state.currentAddress = address;
  if (address.starts_with("http")) return;
  if (address.starts_with("mailto:")) return;

  address = ReplaceAllIgnoreCase(address, "about:", "");
  cancel = true;

  std::string page;
  if (!state.startPageShown) {
    state.startPageShown = true;
    // The start page is "res://" + program path + "/P1". Program paths here
    // are separated by "/", and a folder such as "/home/user/Projects" holds
    // "/P" too, so the page name follows the last "/P", not the first.
    page = "P" + TextAfterLast("/P", address);
  } else {
    // A link "P2" in a written page arrives as "about:blankP2"; with "about:"
    // gone above, removing "blank" leaves the page name.
    page = ReplaceAllIgnoreCase(address, "blank", "");
  }
  showPage(page);
}

NavigationRoute RouteNavigation(std::string_view address, std::string_view mainFrameAddress,
                                bool requestedByProgram) {
  for (std::string_view web : {"http://", "https://", "mailto:", "data:", "blob:"})
    if (address.starts_with(web)) return NavigationRoute::kLoad;
  if (address == "about:blank" || address == "about:srcdoc") return NavigationRoute::kLoad;
  if (requestedByProgram) return NavigationRoute::kReport;
  // The program's own pages: the empty view, written pages and resources.
  if (mainFrameAddress.empty() || mainFrameAddress == "about:blank" ||
      mainFrameAddress.starts_with("res:"))
    return NavigationRoute::kReport;
  return NavigationRoute::kIgnore;
}

bool IsCaughtAddress(std::string_view address, std::string_view caught) {
  if (caught.empty() || address.size() < caught.size()) return false;
  // Schemes are case-insensitive; the path that follows is not.
  const std::size_t colon = caught.find(':');
  if (colon == std::string_view::npos) return false;
  if (!StartsWithIgnoreCase(address, caught.substr(0, colon))) return false;
  if (address.substr(colon, caught.size() - colon) != caught.substr(colon)) return false;
  const std::string_view rest = address.substr(caught.size());
  return rest.empty() || rest.front() == '?' || rest.front() == '#';
}

}  // namespace quillbay
