// The link card's picture: the page's og:image address.
#include "publishing/link_card.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillbay {
namespace {

TEST(LinkCard, FindsTheOgImageResolvedAgainstThePage) {
  struct Case {
    const char* what;
    const char* html;
    const char* page;
    std::optional<std::string> address;
  };
  const Case cases[] = {
      {"absolute", R"(<meta property="og:image" content="https://cdn.example/a.jpg">)",
       "https://blog.example/p/1", "https://cdn.example/a.jpg"},
      {"name instead of property, upper case, single quotes",
       R"(<META NAME='og:image' CONTENT='http://x.example/b.png?a=1&amp;b=2'>)",
       "https://blog.example/", "http://x.example/b.png?a=1&b=2"},
      {"content before property", R"(<meta content="/img/c.jpg" property="og:image" />)",
       "https://blog.example/p/1?x=2", "https://blog.example/img/c.jpg"},
      {"relative to the page's folder", R"(<meta property="og:image" content="d.jpg">)",
       "https://blog.example/p/1?x=2", "https://blog.example/p/d.jpg"},
      {"scheme-relative", R"(<meta property="og:image" content="//cdn.example/e.jpg">)",
       "https://blog.example/", "https://cdn.example/e.jpg"},
      {"another meta first",
       R"(<meta property="og:title" content="T"><meta property="og:image" content="f.jpg">)",
       "http://blog.example", "http://blog.example/f.jpg"},
      {"a data address", R"(<meta property="og:image" content="data:image/png;base64,AAAA">)",
       "https://blog.example/", std::nullopt},
      {"a script address", R"x(<meta property="og:image" content="javascript:alert(1)">)x",
       "https://blog.example/", std::nullopt},
      {"none", R"(<meta property="og:title" content="x">)", "https://blog.example/", std::nullopt},
      {"an unclosed tag", R"(<meta property="og:image" content="x.jpg")", "https://b.example/",
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(OgImageAddress(c.html, c.page), c.address) << c.what;
}

// What a server that draws the card itself reads of the page.
TEST(LinkCard, APageSaysItsTitleDescriptionAndSiteForTheCard) {
  struct Case {
    const char* what;
    const char* html;
    PageCard card;
  } const cases[] = {
      {"Open Graph",
       R"(<meta property="og:site_name" content="Сад &amp; огород">
         <meta property="og:title" content="Томаты на даче"><title>Другое</title>
         <meta name="description" content="Не это"><meta property="og:description"
         content="  Рассада,
           парник  ">)",
       {"Томаты на даче", "Рассада, парник", "Сад & огород"}},
      {"the title and the description meta without Open Graph",
       "<html><head><TITLE> Мой\n блог </TITLE><meta name=description content=Про-сад>",
       {"Мой блог", "Про-сад", ""}},
      {"nothing", "<html><body>текст</body></html>", {"", "", ""}},
      {"an unclosed title", "<title>без конца", {"", "", ""}},
  };
  for (const Case& c : cases) {
    const PageCard card = PageCardOf(c.html);
    EXPECT_EQ(card.title, c.card.title) << c.what;
    EXPECT_EQ(card.description, c.card.description) << c.what;
    EXPECT_EQ(card.siteName, c.card.siteName) << c.what;
  }
  // A title of a megabyte is kept to its first thousand bytes, whole letters.
  std::string longTitle = "<meta property=\"og:title\" content=\"";
  for (int i = 0; i < 600; ++i) longTitle += "ж";
  const std::string title = PageCardOf(longTitle + "\">").title;
  EXPECT_EQ(title.size(), 1000u);
  EXPECT_EQ(title.substr(0, 2), "ж");
}

}  // namespace
}  // namespace quillbay
