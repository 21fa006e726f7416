/*
 * Reads post pages from bytes in memory, with no network, and checks the texts, addresses and
 * charset found in them. Reading a page first settles its charset, then takes the fields from the
 * markup, turns them into plain text and resolves addresses against the page's own address or its
 * base element. The later tests check the helpers for whitespace, markup, addresses and tags on
 * small inputs.
 */
#include "reading/page_reading.h"

#include <gtest/gtest.h>

#include <string>

#include "reading/markup_text.h"
#include "support/fixture_server.h"
#include "support/post_page_cases.h"
#include "support/test_files.h"

namespace quillbay {
namespace {

using test::kPostPageCases;
using test::PostPageCase;
using test::WithSite;

constexpr const char* kSite = "http://blog.example";

class PostPageFixture : public ::testing::TestWithParam<PostPageCase> {};

TEST_P(PostPageFixture, GivesExactlyTheExpectedTexts) {
  const PostPageCase& c = GetParam();
  const std::string body = test::ReadBytes(test::FixturePath(std::string("post-pages/") + c.file));
  ASSERT_FALSE(body.empty());
  const PostPage page = ReadPostPage(body, c.contentType, std::string(kSite) + "/2024/" + c.file);
  EXPECT_EQ(page.title, c.title);
  EXPECT_EQ(page.description, c.description);
  EXPECT_EQ(JoinTags(page.tags), c.tags);
  EXPECT_EQ(page.image, WithSite(c.image, kSite));
  EXPECT_EQ(page.canonical, WithSite(c.canonical, kSite));
  // Just the first feed is compared, and a page without feeds must match an empty expectation.
  EXPECT_EQ(page.feeds.empty() ? std::string() : page.feeds.front(), WithSite(c.feed, kSite));
  EXPECT_EQ(page.SaysAnything(), *c.title != '\0' || *c.description != '\0' || *c.tags != '\0');
}

INSTANTIATE_TEST_SUITE_P(Pages, PostPageFixture, ::testing::ValuesIn(kPostPageCases),
                         [](const auto& info) { return test::CaseName(info.param.file); });

// With no header, mark or declaration, the bytes decide: valid UTF-8 gives utf-8 and anything else
// windows-1251. The bytes C7 E0 can't be UTF-8, because C7 must be followed by a continuation byte
// and E0 is not one.
TEST(PageCharset, HeaderThenByteOrderMarkThenPageThenBytes) {
  const std::string cp1251Bytes = "<title>\xC7\xE0\xEF\xE8\xF1\xFC</title>";  // "Запись"
  struct Case {
    std::string body;
    const char* contentType;
    const char* charset;
  } const cases[] = {
      {cp1251Bytes, "text/html; charset=Windows-1251", "windows-1251"},
      {cp1251Bytes, "text/html;charset=\"cp1251\"", "windows-1251"},
      {"<meta charset=utf-8>", "text/html; charset=koi8-r", "koi8-r"},
      // A charset no converter knows is passed over, not trusted.
      {"plain ascii", "text/html; charset=no-such-set", "utf-8"},
      {"\xEF\xBB\xBF<meta charset=windows-1251>", "text/html", "utf-8"},
      {"<head><meta charset='windows-1251'>", "", "windows-1251"},
      {"<meta http-equiv=\"content-type\" content=\"text/html; charset=KOI8-R\">", "text/html",
       "koi8-r"},
      {"<title>\xD0\x97\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x81\xD1\x8C</title>", "text/html", "utf-8"},
      {cp1251Bytes, "text/html", "windows-1251"},
      // A page cut in the middle of a character by the size bound is still UTF-8.
      {"<title>\xD0\x97\xD0", "text/html", "utf-8"},
      {"\xC0\x80 overlong", "", "windows-1251"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageCharset(c.body, c.contentType), c.charset) << c.body << " / " << c.contentType;
}

TEST(PostPageReading, TheTitleLosesTheSiteNameOnlyWhenItIsTheSiteName) {
  const auto titleOf = [](const std::string& title, const std::string& site) {
    return ReadPostPage(
               "<title>" + title + "</title><meta property=og:site_name content='" + site + "'>",
               "text/html; charset=utf-8", "https://a.example/")
        .title;
  };
  EXPECT_EQ(titleOf("Пост | Блог", "Блог"), "Пост");
  EXPECT_EQ(titleOf("Пост — Блог", "Блог"), "Пост");
  EXPECT_EQ(titleOf("Пост - Блог", "блог"), "Пост - Блог") << "Cyrillic case differs";
  EXPECT_EQ(titleOf("Пост - blog", "Blog"), "Пост");
  EXPECT_EQ(titleOf("Пост | Другой", "Блог"), "Пост | Другой");
  EXPECT_EQ(titleOf(" | Блог", "Блог"), "| Блог") << "nothing would be left";
  EXPECT_EQ(titleOf("Блог | Пост", "Блог"), "Блог | Пост") << "only a suffix";
}

TEST(PostPageReading, ScriptsAndStylesAreNoTextAndAddressesStayOnTheWeb) {
  // The description is markup escaped inside an attribute, so it is unescaped and then read as
  // HTML: the paragraph break becomes a space and the script's content is dropped. The file:
  // address in og:url is refused, which lets the canonical link supply the address instead.
  const PostPage page = ReadPostPage(
      "<meta property='og:description' content='&lt;p&gt;Первый&lt;/p&gt;&lt;p&gt;второй&lt;/"
      "p&gt;&lt;script&gt;alert(1)&lt;/script&gt;'>"
      "<meta property='og:image' content='javascript:alert(1)'>"
      "<meta property='og:url' content='file:///etc/passwd'>"
      "<base href='https://cdn.example/base/'><link rel=canonical href='x'>",
      "text/html; charset=utf-8", "https://a.example/post");
  EXPECT_EQ(page.description, "Первый второй");
  EXPECT_EQ(page.image, "");
  EXPECT_EQ(page.canonical, "https://cdn.example/base/x") << "<base> is the base";
}

TEST(MarkupText, PlainTextAndWhitespace) {
  // C2 A0 is the no-break space in UTF-8, and it folds together with the ordinary whitespace
  // around it.
  EXPECT_EQ(CollapseWhitespace(" \t a \xC2\xA0\n b  "), "a b");
  // The length is given because the literal contains zero bytes, at which a plain C string would
  // end.
  EXPECT_EQ(CollapseWhitespace(std::string("a \x01\0\0 b \x7F", 9)), "a b");
  EXPECT_EQ(PlainTextOfHtml("a &amp; b &lt;c&gt; &#1055;&#x0440;&nbsp;и"), "a & b <c> Пр и");
  // Block elements and line breaks separate words, while the inline tag in the next check must not
  // split one.
  EXPECT_EQ(PlainTextOfHtml("<p>один<br>два</p><style>p{}</style>три"), "один два три");
  EXPECT_EQ(PlainTextOfHtml("<b>нераз</b>рывно"), "неразрывно");
  EXPECT_EQ(AbsoluteWebAddress("/a b", "https://x.example/p/q"), "https://x.example/a%20b");
  // Control characters are dropped, as browsers drop tabs and line breaks.
  EXPECT_EQ(AbsoluteWebAddress(std::string("/a\x01") + "b", "https://x.example/p/q"),
            "https://x.example/ab");
  // The base's last segment, q, is dropped first, leaving /p/, and the two dots then climb to the
  // root.
  EXPECT_EQ(AbsoluteWebAddress("../i.png", "https://x.example/p/q"), "https://x.example/i.png");
  EXPECT_EQ(AbsoluteWebAddress("//cdn.example/i.png", "https://x.example/"),
            "https://cdn.example/i.png");
  EXPECT_EQ(AbsoluteWebAddress("mailto:a@b", "https://x.example/"), "");
}

TEST(PostPageReading, APageThatIsNotTheUtf8ItDeclaresGivesNoBrokenText) {
  // D0 9A is a whole letter. D1 begins a two-byte character, but an equals sign follows, so D1
  // alone becomes U+FFFD and the sign is kept. The control byte 01 is dropped, and FF, which UTF-8
  // doesn't use, becomes a second U+FFFD.
  const PostPage page = ReadPostPage("<title>\xD0\x9A\xD1=\x01\xFF</title>",
                                     "text/html; charset=utf-8", "https://a.example/");
  EXPECT_EQ(page.title, "К\xEF\xBF\xBD=\xEF\xBF\xBD");
}

TEST(PostPageReading, JoinTagsGivesTheTagsFieldsForm) {
  // A comma separates tags in the joined form, so one inside a tag becomes a space: "d,e" gives "d
  // e", and a tag of just a comma is left empty and skipped.
  EXPECT_EQ(JoinTags({"a", " b  c ", "d,e", "", ","}), "a, b c, d e");
}

}  // namespace
}  // namespace quillbay
