#include "browser/built_in_pages.h"

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/cp1251.h"
#include "support/fake_dom.h"

namespace quillbay {
namespace {

TEST(JoinTemplateLines, EveryLineEndsInCrLf) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"a\r\nb", "a\r\nb\r\n"},
      {"a\nb\r\nc", "a\r\nb\r\nc\r\n"},
      {"a\rb", "a\r\nb\r\n"},
      {"a\r\n\r\nb", "a\r\n\r\nb\r\n"},
      {"a\r\n", "a\r\n"},
      {"", ""},
      {std::string("a\r\nb\0c", 6), "a\r\nb\r\n"},  // a NUL ends the text
  };
  for (const auto& c : cases) EXPECT_EQ(JoinTemplateLines(c.in), c.out) << c.in;
}

TEST(PreparePageHtml, PersonalisesOnlyTheTemplatesOwnText) {
  const std::string path = "/opt/quillbay/bin/quillbay";
  const std::string prefix = "res:///opt/quillbay/bin/quillbay/";
  struct Case {
    const char* text;
    const char* name;
    std::string expected;
  };
  const Case cases[] = {
      {"<p><OrbUser>, привет</p>", "Анна", "<p>Анна, привет</p>"},
      {"<p><OrbUser>, привет</p>", "", "<p>, привет</p>"},
      {"<p><orbuser>!</p>", "Bob", "<p>Bob!</p>"},
      {"<img src=\"im0\">", "x", "<img src=\"" + prefix + "im0\">"},
      {"<img src=\"IM0\">", "x", "<img src=\"" + prefix + "im0\">"},
      {"go to P1 or p1", "x", "go to " + prefix + "P1 or " + prefix + "P1"},
      // What was inserted is never rewritten again.
      {"<OrbUser>", "<OrbUser>", "&lt;OrbUser&gt;"},
      {"<OrbUser>", "p1 P1", "p1 P1"},
      {"<OrbUser>", "say \"im here", "say &quot;im here"},
      {"<OrbUser>", "A & \"B\" <C>", "A &amp; &quot;B&quot; &lt;C&gt;"},
      {"<input value=\"<OrbUser>\">", "O\"Brien", "<input value=\"O&quot;Brien\">"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PreparePageHtml(c.text, c.name, path), c.expected) << c.text;
}

TEST(PreparePageHtml, ProgramPathIsInsertedAsItIsAndKeptInsideTheAddress) {
  // A path with "P1" in it and characters that would end an attribute or an
  // address.
  EXPECT_EQ(PreparePageHtml("<img src=\"im0\">", "", "/home/P1/my app/q#\"x"),
            "<img src=\"res:///home/P1/my%20app/q%23%22x/im0\">");
}

TEST(BuiltInPages, WritesThePreparedPageAndFailsBeforeWritingForAMissingOne) {
  test::FakeDom browser;
  std::string name = "Мария";
  BuiltInPages pages(
      browser, [&] { return name; }, "/usr/bin/quillbay");
  pages.ShowBuiltInPage("P1");
  ASSERT_EQ(browser.written.size(), 1u);
  const std::string& page = browser.written[0];
  EXPECT_NE(page.find("Мария"), std::string::npos);
  EXPECT_EQ(page.find("<OrbUser>"), std::string::npos);
  EXPECT_NE(page.find("src=\"res:///usr/bin/quillbay/im0\""), std::string::npos);
  // Every line break became CR LF and the text ends with one.
  for (std::size_t i = 0; i < page.size(); ++i)
    if (page[i] == '\n') {
      ASSERT_TRUE(i > 0 && page[i - 1] == '\r') << "lone LF at " << i;
    }
  EXPECT_EQ(page.substr(page.size() - 2), "\r\n");

  // Names are matched regardless of case, like resource names.
  pages.ShowBuiltInPage("p4");
  EXPECT_EQ(browser.written.size(), 2u);

  try {
    pages.ShowBuiltInPage("P9");
    ADD_FAILURE() << "no failure for a missing page";
  } catch (const AppError& e) {
    EXPECT_STREQ(e.what(), "Resource P9 not found");
  }
  EXPECT_EQ(browser.written.size(), 2u);
}

}  // namespace
}  // namespace quillbay
