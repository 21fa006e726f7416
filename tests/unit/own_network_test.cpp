// Pictures from the user's own network: a page someone else wrote names a
// picture that is then posted publicly, so one on this computer or an
// intranet server is taken only from the page's own host, judged by the
// address each connection really goes to.
#include "publishing/own_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publishing/http_exchange.h"
#include "publishing/link_card.h"
#include "support/fixture_server.h"
#include "support/png_file.h"
#include "support/test_text.h"

namespace quillbay {
namespace {

TEST(OwnNetwork, AddressesOfTheUsersOwnNetworkAreToldApart) {
  struct Case {
    const char* address;
    bool own;
  } const cases[] = {
      {"127.0.0.1", true},
      {"127.255.255.254", true},
      {"10.0.0.1", true},
      {"10.255.255.255", true},
      {"172.16.0.1", true},
      {"172.31.255.255", true},
      {"192.168.1.1", true},
      {"169.254.169.254", true},
      {"100.64.0.1", true},
      {"100.127.255.255", true},
      {"0.0.0.0", true},
      {"0.1.2.3", true},
      {"::1", true},
      {"::", true},
      {"fc00::1", true},
      {"fdff:ffff::1", true},
      {"fe80::1", true},
      {"fe80::1%eth0", true},
      {"febf::1", true},
      {"::ffff:127.0.0.1", true},
      {"::ffff:10.1.2.3", true},
      {"::ffff:192.168.0.1", true},
      {"::ffff:a9fe:a9fe", true},
      {"::FFFF:100.64.0.1", true},
      // What is no address is not trusted.
      {"", true},
      {"blog.example", true},
      {"10.0.0.256", true},
      {"8.8.8.8", false},
      {"93.184.216.34", false},
      {"11.0.0.1", false},
      {"172.15.255.255", false},
      {"172.32.0.1", false},
      {"192.169.0.1", false},
      {"169.255.0.1", false},
      {"100.63.255.255", false},
      {"100.128.0.1", false},
      {"1.0.0.1", false},
      {"2606:4700::1111", false},
      {"fbff::1", false},
      {"fec0::1", false},
      {"::ffff:8.8.8.8", false},
      {"2001:db8::1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsOwnNetworkAddress(c.address), c.own) << c.address;
}

TEST(OwnNetwork, WhatAPageNamesInsideItIsTakenOnlyFromThePagesOwnHost) {
  struct Case {
    const char* what;
    PageOrigin page;
    // The host of the picture, with the address its connection goes to below; the page's own pair
    // is in PageOrigin.
    const char* host;
    const char* address;
    bool taken;
  } const cases[] = {
      {"a public page, a public picture",
       {"blog.example", "93.184.216.34"},
       "cdn.example",
       "151.101.1.1",
       true},
      {"a public page, an intranet picture",
       {"blog.example", "93.184.216.34"},
       "cdn.example",
       "10.0.0.5",
       false},
      {"a public page's own name resolving to this computer",
       {"blog.example", "93.184.216.34"},
       "blog.example",
       "127.0.0.1",
       false},
      {"a page on this computer, its picture beside it",
       {"127.0.0.1", "127.0.0.1"},
       "127.0.0.1",
       "127.0.0.1",
       true},
      {"the same computer by another name",
       {"127.0.0.1", "127.0.0.1"},
       "localhost",
       "127.0.0.1",
       false},
      {"an intranet page, its picture beside it",
       {"blog.corp", "10.0.0.5"},
       "blog.corp",
       "10.0.0.5",
       true},
      {"an intranet page, its name at another address",
       {"blog.corp", "10.0.0.5"},
       "blog.corp",
       "10.0.0.6",
       false},
      {"an intranet page, another intranet host",
       {"blog.corp", "10.0.0.5"},
       "wiki.corp",
       "10.0.0.5",
       false},
      {"an intranet page, a public picture",
       {"blog.corp", "10.0.0.5"},
       "cdn.example",
       "151.101.1.1",
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(MayFetchFor(c.page, c.host, c.address), c.taken) << c.what;
}

// Gives two lower-case digits per byte, so that binary data can travel in a query string. The loop
// variable must be unsigned: a PNG starts with 0x89, which as a signed char would be negative and
// index before kDigits.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

// The real client and the real fetch against a local server; other names
// than 127.0.0.1 reach it through the client's resolve list, as a name the
// system resolves would.
TEST(OwnNetwork, APictureOnThisComputerIsTakenOnlyForAPageOnTheSameHost) {
  test::FixtureServer server("feed_server.py");
  const std::string port = std::to_string(server.port());
  CurlExchanger http(
      {"blog.example:" + port + ":127.0.0.1", "pictures.example:" + port + ":127.0.0.1"});
  const auto at = [&port](const char* host, const char* path) {
    return std::string("http://") + host + ":" + port + path;
  };
  struct Case {
    const char* what;
    std::string page;
    std::string picture;  // as the page names it
    std::string movedTo;  // where the picture's address redirects, if it does
    bool taken;
  } const cases[] = {
      {"page and picture on 127.0.0.1", at("127.0.0.1", "/post"), at("127.0.0.1", "/picture.png"),
       "", true},
      {"a page of another name, the picture on 127.0.0.1", at("blog.example", "/post"),
       at("127.0.0.1", "/picture.png"), "", false},
      {"a page of another name, a picture's name resolving to 127.0.0.1",
       at("blog.example", "/post"), at("pictures.example", "/picture.png"), "", false},
      {"a page of another name, the picture on its own host", at("blog.example", "/post"),
       at("blog.example", "/picture.png"), "", true},
      {"the picture's address redirects to another host on 127.0.0.1", at("127.0.0.1", "/post"),
       at("127.0.0.1", "/moved"), at("pictures.example", "/picture.png"), false},
  };
  // A real picture, so that a case that fetches it also ends with a thumbnail and the two checks
  // below agree.
  const std::string picture = test::BlackPng(40, 30);
  for (const Case& c : cases) {
    // A refused case leaves its queued picture unserved. Without the reset the next case's page
    // request would get it, and the log would still hold earlier requests.
    server.Control("/_control/reset");
    const std::string page =
        "<html><head><meta property=\"og:image\" content=\"" + c.picture + "\"></head></html>";
    server.Control("/_control/queue?status=200&body=" + test::PercentEncode(page));
    // Answers are queued in the order they will be asked for: the page, the redirect if there is
    // one, then the picture.
    if (!c.movedTo.empty())
      server.Control("/_control/queue?status=302&location=" + test::PercentEncode(c.movedTo));
    server.Control("/_control/queue?status=200&body_hex=" + Hex(picture));

    const CardPicture card = FetchThumbnail(http, c.page);
    const std::string requests = server.Control("/_control/requests");
    // Checked first, because if the page had never been read, the missing picture request would
    // make a refused case pass for the wrong reason.
    ASSERT_NE(requests.find(R"("target":"/post")"), std::string::npos) << c.what << requests;
    // The request log shows that a refused picture was never asked for, not merely thrown away
    // afterwards. In the redirect case /moved is on the page's own host and may be requested, but
    // its target is on pictures.example, so the new host has to be judged again.
    EXPECT_EQ(requests.find(R"("target":"/picture.png")") != std::string::npos, c.taken)
        << c.what << ": " << requests;
    EXPECT_EQ(card.thumbnail.has_value(), c.taken) << c.what << ": " << card.missing;
    if (!c.taken) {
      EXPECT_EQ(card.missing,
                "она лежит во внутренней сети или на этом компьютере, по адресу 127.0.0.1, а "
                "страница записи — на другом сервере; такую картинку программа не публикует")
          << c.what;
    }
  }
}

}  // namespace
}  // namespace quillbay
