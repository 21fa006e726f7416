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

}  // namespace
}  // namespace quillbay
