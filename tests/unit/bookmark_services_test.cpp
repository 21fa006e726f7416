#include "services/bookmark_services.h"

#include <gtest/gtest.h>

#include "support/fake_dom.h"

namespace quillbay {
namespace {

TEST(BookmarkServices, HoldsTheThirteenServicesInButtonOrder) {
  const char* expected[] = {"memori",  "moemesto", "toodoo",     "myscoop",  "ruspace",
                            "yandex",  "bobrdobr", "misterwong", "webmarks", "vaau",
                            "myelect", "lopas",    "news2"};
  const int lengths[] = {10, 10, 10, 10, 18, 10, 10, 17, 10, 14, 11, 14, 11};
  const auto& catalogue = BookmarkServices();
  ASSERT_EQ(catalogue.size(), 13u);
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    EXPECT_EQ(catalogue[i].id, expected[i]);
    EXPECT_EQ(catalogue[i].recognitionLength, lengths[i]) << expected[i];
    EXPECT_EQ(catalogue[i].addPagePath.front(), '/') << expected[i];
  }
  EXPECT_EQ(FindService("ruspace")->AddPageAddress(),
            "http://www.ruspace.ru/index.php?link=bookmark&action=bookmarkNew");
  EXPECT_EQ(FindService("lopas")->addPagePath, FindService("news2")->addPagePath);
}

TEST(BookmarkServices, RecognitionPrefixesEndInsideTheHostAndNeverOverlap) {
  const auto& catalogue = BookmarkServices();
  std::vector<std::string> prefixes;
  for (const auto& s : catalogue) {
    const std::string address = s.AddPageAddress();
    const auto hostEnd = 7 + s.host.size();
    EXPECT_LE(static_cast<std::size_t>(s.recognitionLength), hostEnd) << s.id;
    prefixes.push_back(address.substr(0, static_cast<std::size_t>(s.recognitionLength)));
  }
  for (std::size_t a = 0; a < prefixes.size(); ++a)
    for (std::size_t b = 0; b < prefixes.size(); ++b)
      if (a != b) {
        EXPECT_NE(prefixes[b].rfind(prefixes[a], 0), 0u)
            << prefixes[a] << " begins " << prefixes[b];
      }
}

TEST(BookmarkServices, RecognisesAddressesByTheirLeadingCharacters) {
  struct Case {
    const char* address;
    const char* service;  // nullptr: no service matches
  };
  const Case cases[] = {
      {"http://memori.ru/link/", "memori"},
      {"http://memori.ru/some/other/page?x=1", "memori"},
      {"http://mem", "memori"},              // exactly the prefix
      {"http://me", nullptr},                // shorter than the prefix
      {"https://memori.ru/link/", nullptr},  // the scheme is compared too
      {"http://Memori.ru/link/", nullptr},   // case counts
      {"HTTP://memori.ru/link/", nullptr},
      {"", nullptr},
      {"about:blankP2", nullptr},
      {"res:///usr/bin/quillbay/P1", nullptr},
      {"http://memorial.example/", "memori"},  // another host, same beginning
      {"http://www.ruspace.ru/", "ruspace"},
      {"http://www.ruspac", nullptr},
      {"http://www.mister-wong.ru/add_url/", "misterwong"},
      {"http://www.vaau.ru/submit/step2", "vaau"},
      {"http://www.lopas.ru/add_story.php", "lopas"},
      {"http://news2.ru/add_story.php", "news2"},
      {"http://myelect.ru/x", "myelect"},
      {"http://myscoop.ru/add/", "myscoop"},
      {"http://zakladki.yandex.ru/", "yandex"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> matched;
    for (const auto& s : BookmarkServices())
      if (MatchesService(s, c.address)) matched.emplace_back(s.id);
    if (c.service) {
      ASSERT_EQ(matched.size(), 1u) << c.address;
      EXPECT_EQ(matched[0], c.service) << c.address;
    } else {
      EXPECT_TRUE(matched.empty()) << c.address << " matched " << matched[0];
    }
  }
}

TEST(BookmarkServices, OpenAddPageNavigatesToTheAddressAlone) {
  test::FakeDom browser;
  OpenAddPage(browser, *FindService("toodoo"));
  OpenAddPage(browser, *FindService("toodoo"));
  EXPECT_EQ(browser.navigations, (std::vector<std::string>{"http://toodoo.ru/digest/discuss",
                                                           "http://toodoo.ru/digest/discuss"}));
}

}  // namespace
}  // namespace quillbay
