#include "browser/navigation_interception.h"

#include <gtest/gtest.h>

#include "common/app_error.h"

namespace quillbay {
namespace {

TEST(TextAfterLast, FindsTheLastExactOccurrence) {
  EXPECT_EQ(TextAfterLast("/P", "res:///home/Projects/P1"), "1");
  EXPECT_EQ(TextAfterLast("/P", "res:///opt/p1"), "");
  EXPECT_EQ(TextAfterLast("/P", "/P1/P"), "");
}

TEST(NavigationInterception, HandlesEveryKindOfAddress) {
  struct Case {
    const char* address;
    bool startPageShown;    // before
    bool cancel;            // after
    const char* current;    // currentAddress after ("" when unchanged from "old")
    const char* page;       // page shown, nullptr for none
    const char* rewritten;  // the event's address after the handler
  };
  const Case cases[] = {
      {"about:blank", false, false, "old", nullptr, "about:blank"},
      {"about:blank", true, false, "old", nullptr, "about:blank"},
      {"http://memori.ru/link/", true, false, "http://memori.ru/link/", nullptr,
       "http://memori.ru/link/"},
      {"https://secure.example/", false, false, "https://secure.example/", nullptr,
       "https://secure.example/"},
      {"mailto:someone@example.org", true, false, "mailto:someone@example.org", nullptr,
       "mailto:someone@example.org"},
      // Scheme case matters: these are internal and name no page.
      {"HTTP://memori.ru/", true, true, "HTTP://memori.ru/", "HTTP://memori.ru/",
       "HTTP://memori.ru/"},
      {"Mailto:x@example.org", true, true, "Mailto:x@example.org", "Mailto:x@example.org",
       "Mailto:x@example.org"},
      {"ftp://files.example/", true, true, "ftp://files.example/", "ftp://files.example/",
       "ftp://files.example/"},
      {"javascript:alert(1)", true, true, "javascript:alert(1)", "javascript:alert(1)",
       "javascript:alert(1)"},
      // The start page, also from a folder whose name begins with "P".
      {"res:///usr/bin/quillbay/P1", false, true, "res:///usr/bin/quillbay/P1", "P1",
       "res:///usr/bin/quillbay/P1"},
      {"res:///home/user/Projects/Pub/quillbay/P1", false, true,
       "res:///home/user/Projects/Pub/quillbay/P1", "P1",
       "res:///home/user/Projects/Pub/quillbay/P1"},
      // A first internal address without "/P".
      {"blankP2", false, true, "blankP2", "P", "blankP2"},
      // A link between written pages.
      {"about:blankP2", true, true, "about:blankP2", "P2", "blankP2"},
      {"ABOUT:BLANKP3", true, true, "ABOUT:BLANKP3", "P3", "BLANKP3"},
      // After the start page, a start-page-style address is not recognised.
      {"res:///usr/bin/quillbay/P1", true, true, "res:///usr/bin/quillbay/P1",
       "res:///usr/bin/quillbay/P1", "res:///usr/bin/quillbay/P1"},
  };
  for (const auto& c : cases) {
    NavigationState state{"old", c.startPageShown};
    std::string address = c.address;
    bool cancel = false;
    std::vector<std::string> shown;
    InterceptNavigation(state, address, cancel, [&](const std::string& p) { shown.push_back(p); });
    EXPECT_EQ(cancel, c.cancel) << c.address;
    EXPECT_EQ(state.currentAddress, c.current) << c.address;
    EXPECT_EQ(address, c.rewritten) << c.address;
    if (c.page) {
      ASSERT_EQ(shown.size(), 1u) << c.address;
      EXPECT_EQ(shown[0], c.page) << c.address;
      EXPECT_TRUE(state.startPageShown) << c.address;
    } else {
      EXPECT_TRUE(shown.empty()) << c.address;
      EXPECT_EQ(state.startPageShown, c.startPageShown) << c.address;
    }
  }
}

TEST(NavigationInterception, AFailingPageLeavesTheNavigationCancelledAndTheStateSet) {
  NavigationState state;
  std::string address = "ftp://files.example/";
  bool cancel = false;
  EXPECT_THROW(InterceptNavigation(
                   state, address, cancel,
                   [](const std::string& p) { throw AppError("Resource " + p + " not found"); }),
               AppError);
  EXPECT_TRUE(cancel);
  EXPECT_TRUE(state.startPageShown);
  EXPECT_EQ(state.currentAddress, "ftp://files.example/");
}

TEST(NavigationRoute, FramesLoadWebAddressesAndNeverReachTheRules) {
  using enum NavigationRoute;
  struct Case {
    const char* address;
    const char* mainFrame;  // what the main frame shows
    bool requestedByProgram;
    NavigationRoute route;
  };
  const Case cases[] = {
      // Web addresses load wherever they were asked for; the main frame's are
      // reported when its load starts.
      {"http://memori.ru/link/", "about:blank", true, kLoad},
      {"http://ads.example/banner", "http://memori.ru/link/", false, kLoad},
      {"https://widgets.example/w", "http://memori.ru/link/", false, kLoad},
      {"about:blank", "http://memori.ru/link/", false, kLoad},
      {"about:srcdoc", "http://memori.ru/link/", false, kLoad},
      {"data:text/html,<p>x</p>", "http://memori.ru/link/", false, kLoad},
      {"blob:http://memori.ru/0b1c", "http://memori.ru/link/", false, kLoad},
      {"mailto:someone@example.org", "res:///quillbay-written-page/", false, kLoad},
      // Internal addresses asked for by the program, or by a link of its own
      // pages, go through the rules.
      {"res:///opt/quillbay/P1", "about:blank", true, kReport},
      {"res:///opt/quillbay/P1", "", false, kReport},
      {"res:///quillbay-written-page/P2", "res:///quillbay-written-page/", false, kReport},
      {"ftp://files.example/x", "res:///quillbay-written-page/", false, kReport},
      {"ftp://files.example/x", "http://memori.ru/link/", true, kReport},
      // The same asked for while a web page is on show: a frame's.
      {"res:///quillbay-written-page/P2", "http://memori.ru/link/", false, kIgnore},
      {"res:///opt/quillbay/P1", "https://secure.example/", false, kIgnore},
      {"ftp://files.example/x", "http://memori.ru/link/", false, kIgnore},
      {"about:srcdocx", "http://memori.ru/link/", false, kIgnore},
      {"odd-scheme:1", "http://memori.ru/link/", false, kIgnore},
      {"file:///etc/passwd", "http://memori.ru/link/", false, kIgnore},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RouteNavigation(c.address, c.mainFrame, c.requestedByProgram), c.route)
        << c.address << " on " << c.mainFrame;
}

TEST(CaughtAddress, OnlyTheAddressItselfWithAQueryOrFragmentIsCaught) {
  constexpr const char* kCaught = "ru.quillbay.quillbay:/mastodon-sign-in";
  const struct {
    const char* address;
    bool caught;
  } cases[] = {
      {"ru.quillbay.quillbay:/mastodon-sign-in", true},
      {"ru.quillbay.quillbay:/mastodon-sign-in?code=abc&state=xyz", true},
      {"RU.Quillbay.QUILLBAY:/mastodon-sign-in?error=access_denied", true},
      {"ru.quillbay.quillbay:/mastodon-sign-in#code=abc", true},
      // Another path of the scheme, a longer name, the path's case, a web
      // address that carries it.
      {"ru.quillbay.quillbay:/mastodon-sign-in-other?code=abc", false},
      {"ru.quillbay.quillbay:/mastodon-sign-inx", false},
      {"ru.quillbay.quillbay:/Mastodon-sign-in?code=abc", false},
      {"ru.quillbay.quillbay:/", false},
      {"https://example.org/?r=ru.quillbay.quillbay:/mastodon-sign-in", false},
      {"xru.quillbay.quillbay:/mastodon-sign-in", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsCaughtAddress(c.address, kCaught), c.caught) << c.address;
  EXPECT_FALSE(IsCaughtAddress("ru.quillbay.quillbay:/mastodon-sign-in", ""));
}

}  // namespace
}  // namespace quillbay
