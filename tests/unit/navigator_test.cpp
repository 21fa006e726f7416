// The navigator against an in-memory browser: it takes the browser's
// reports, keeps the address and the start-page flag, and writes the
// built-in pages with the name as it is when a page is shown.
#include "browser/navigator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/app_error.h"
#include "support/fake_dom.h"

namespace quillbay {
namespace {

struct Reported {
  bool cancelled;
  std::string error;
};

Reported Report(test::FakeDom& browser, const std::string& address) {
  std::string rewritten = address;
  bool cancel = false;
  try {
    browser.beforeNavigate(rewritten, cancel);
  } catch (const AppError& error) {
    return {cancel, error.what()};
  }
  return {cancel, ""};
}

TEST(Navigator, TakesTheBrowsersReportsAndShowsItsPagesWithTheCurrentName) {
  test::FakeDom browser;
  std::string name = "Мария";
  Navigator navigator(
      browser, [&] { return name; }, "/usr/bin/quillbay");
  ASSERT_TRUE(browser.beforeNavigate) << "the navigator did not install itself";

  navigator.OpenStartPage();
  ASSERT_EQ(browser.navigations,
            (std::vector<std::string>{"about:blank", "res:///usr/bin/quillbay/P1"}));
  EXPECT_FALSE(navigator.StartPageShown());
  // The engine reports the blank page and the start page after the requests.
  EXPECT_FALSE(Report(browser, "about:blank").cancelled);
  EXPECT_TRUE(Report(browser, "res:///usr/bin/quillbay/P1").cancelled);
  EXPECT_TRUE(navigator.StartPageShown());
  EXPECT_EQ(navigator.CurrentAddress(), "res:///usr/bin/quillbay/P1");
  ASSERT_EQ(browser.written.size(), 1u);
  EXPECT_NE(browser.written[0].find("Мария"), std::string::npos);

  // A link of a written page, after the name was changed.
  name = "Пётр";
  EXPECT_TRUE(Report(browser, "about:blankP2").cancelled);
  EXPECT_EQ(navigator.CurrentAddress(), "about:blankP2");
  ASSERT_EQ(browser.written.size(), 2u);
  EXPECT_NE(browser.written[1].find("Пётр"), std::string::npos);

  // A web page loads and is the address the fill will look at.
  EXPECT_FALSE(Report(browser, "http://memori.ru/link/").cancelled);
  EXPECT_EQ(navigator.CurrentAddress(), "http://memori.ru/link/");
  EXPECT_EQ(browser.written.size(), 2u);

  // An address that is no page of the program's: cancelled, then the error.
  const Reported odd = Report(browser, "ftp://files.example/x");
  EXPECT_TRUE(odd.cancelled);
  EXPECT_EQ(odd.error, "Resource ftp://files.example/x not found");
  EXPECT_EQ(navigator.CurrentAddress(), "ftp://files.example/x");
  EXPECT_EQ(browser.written.size(), 2u);

  // Pages shown by the window's links go the same way.
  navigator.ShowPage("P5");
  EXPECT_EQ(browser.written.size(), 3u);
  EXPECT_THROW(navigator.ShowPage("P9"), AppError);
}

}  // namespace
}  // namespace quillbay
