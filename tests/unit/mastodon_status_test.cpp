// The Mastodon status made from the post's texts and counted as the server
// counts it; the server's address as typed; the sign-in's PKCE challenge and
// the check of the redirect the view catches; the readers' refusals.
#include "networks/mastodon/mastodon_status.h"

#include <gtest/gtest.h>

#include "networks/mastodon/mastodon_client.h"
#include "networks/mastodon/mastodon_sign_in.h"
#include "services/catalogue_reading.h"
#include "services/share_texts.h"
#include "support/shipped_service.h"

namespace quillbay {
namespace {

std::string Repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

TEST(MastodonStatus, CountsGraphemesAndEveryAddressAsTheServerDoes) {
  struct Case {
    const char* text;
    std::size_t length;
  };
  const Case cases[] = {
      {"Привет", 6},
      {"e\xCC\x81", 1},                         // e and a combining acute
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},  // thumbs up, skin tone
      {"https://a.example", 23},                // short: still 23
      {"see https://blog.example/a/very/long/path?x=1&y=%D0%B0#part here", 4 + 23 + 5},
      {"(https://a.example).", 1 + 23 + 2},  // closing punctuation is not the address's
      {"http://a.example\nhttps://b.example", 23 + 1 + 23},
      {"xhttps://a.example", 18},  // inside a word: not an address
      {"https://", 8},             // a scheme alone is text
      {"HTTPS://A.EXAMPLE/Путь", 23},
      // A remote mention counts as its user part.
      {"привет @anna@example.social!", 7 + 5 + 1},
      {"@a.b_c@сервер.рф.", 6 + 1},
      {"@anna", 5},
      {"@anna.@example.social", 21},  // a name ends with a letter, digit or "_"
      {"x@anna@example.social", 21},  // inside a word: an e-mail-like text
      {"@anna@e", 7},                 // no server of one letter
      {"«@anna@example.social»", 7},
      {"https://a.example/@anna@example.social @b@c.d", 23 + 1 + 2},
  };
  for (const Case& c : cases) EXPECT_EQ(MastodonTextLength(c.text, 23), c.length) << c.text;
  EXPECT_EQ(MastodonTextLength("a https://a.example", 30), 2u + 30u);
}

TEST(MastodonStatus, IsTheShareTemplatesTextWithItsHashtagsAndTheAddressAsItIs) {
  const PostTexts texts{"https://blog.example/статья?a=1&b=2%20c#раздел", "Заголовок «с кавычками»",
                        "Описание поста", "русский язык, c++, мой блог"};
  const MastodonStatusText status =
      BuildMastodonStatus(test::ShippedService("mastodon"), texts, {});
  EXPECT_EQ(status.text,
            "Заголовок «с кавычками»\n\nОписание поста\n\n"
            "https://blog.example/статья?a=1&b=2%20c#раздел\n\n#русскийязык #c #мойблог");
  EXPECT_EQ(status.counted, 23u + 2 + 14 + 2 + 23 + 2 + 24);
  EXPECT_EQ(status.limit, 500u);
  EXPECT_TRUE(status.Fits());
}

TEST(MastodonStatus, ShortensTheDescriptionToTheServersLimitAndNeverTheTitle) {
  const CatalogueService mastodon = test::ShippedService("mastodon");
  const std::string url = "https://blog.example/" + Repeat("long-path/", 20);
  const PostTexts texts{url, "Заголовок", Repeat("слово ", 200), "тег"};
  const MastodonStatusText status = BuildMastodonStatus(mastodon, texts, {300, 23});
  EXPECT_EQ(status.counted, MastodonTextLength(status.text, 23));
  EXPECT_LE(status.counted, 300u);
  EXPECT_GE(status.counted, 290u) << "cut far more than needed";
  EXPECT_NE(status.text.find("…"), std::string::npos);
  EXPECT_NE(status.text.find(url), std::string::npos);
  EXPECT_TRUE(status.Fits());

  // An address inside the description counts 23 too.
  const PostTexts quoting{url, "Заголовок", "см. https://a.b " + Repeat("слово ", 60), ""};
  const MastodonStatusText quoted = BuildMastodonStatus(mastodon, quoting, {100, 23});
  EXPECT_LE(quoted.counted, 100u);
  EXPECT_EQ(quoted.counted, MastodonTextLength(quoted.text, 23));

  const PostTexts longTitle{url, Repeat("з", 480), "описание", ""};
  const MastodonStatusText tooLong = BuildMastodonStatus(mastodon, longTitle, {500, 23});
  EXPECT_EQ(tooLong.counted, 480u + 2 + 23);
  EXPECT_EQ(tooLong.text.find("описание"), std::string::npos);
  EXPECT_FALSE(tooLong.Fits());
}

TEST(MastodonSharePage, CountsWithTheServersFiguresOnceKnownAndTheCataloguesBefore) {
  const CatalogueService mastodon = test::ShippedService("mastodon");
  const std::string url = "https://blog.example/" + Repeat("p", 40);
  const std::string words = "раз два три четыре пять шесть семь восемь";
  struct Case {
    const char* what;
    std::optional<MastodonLimits> server;  // none: not known yet
    std::string tags;
    std::string text;  // the share page's text
  };
  const Case cases[] = {
      // 9 + 2 + 2 + 10 around the description leave it 37 of the 60; with
      // the address at 30, 17.
      {"the server's limit, the address counted as 10", MastodonLimits{60, 10}, "",
       "Заголовок\n\nраз два три четыре пять шесть семь…\n\n" + url},
      {"its hashtags count too", MastodonLimits{60, 10}, "мой блог",
       "Заголовок\n\nраз два три четыре пять…\n\n" + url + "\n\n#мойблог"},
      {"an address counted as the server counts it, however short", MastodonLimits{60, 30}, "",
       "Заголовок\n\nраз два три…\n\n" + url},
      {"a server with room for more", MastodonLimits{5000, 23}, "мой блог",
       "Заголовок\n\n" + words + "\n\n" + url + "\n\n#мойблог"},
      {"unknown: the shipped 500", std::nullopt, "", "Заголовок\n\n" + words + "\n\n" + url},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PostTexts texts{url, "Заголовок", words, c.tags};
    const CatalogueService shown = c.server ? AtServerLimits(mastodon, *c.server) : mastodon;
    EXPECT_EQ(ExpandShareAddress(shown, texts, "social.example"),
              "https://social.example/share?text=" + PercentEncodeQueryValue(c.text));
  }
  // Without the server's figures the shipped ones count: 500, and 23 an
  // address.
  EXPECT_EQ(mastodon.limit, 500u);
  EXPECT_EQ(mastodon.addressLength, 23u);
  const std::string longWords = Repeat("слово ", 80);
  const PostTexts longer{url, "Заголовок", longWords, ""};
  const std::size_t counted = CodePointCount(ComposeShareText(mastodon, longer)) - url.size() + 23;
  EXPECT_LE(counted, 500u);
  EXPECT_GT(counted, 490u) << "cut far more than needed";

  // Only the Mastodon entry on the user's server with a limit follows them.
  CatalogueService unlimited = mastodon;
  unlimited.limit = 0;
  CatalogueService elsewhere = mastodon;
  elsewhere.address = "https://mastodon.social/share?text={text}";
  for (const CatalogueService& other :
       {test::ShippedService("bluesky"), test::ShippedService("x"), unlimited, elsewhere})
    EXPECT_EQ(AtServerLimits(other, {60, 10}), other) << other.id << " " << other.address;
}

TEST(MastodonSharePage, GoesOnlyByFiguresARealServerCouldHave) {
  const std::pair<MastodonLimits, bool> cases[] = {
      {{60, 10}, true},   {{500, 23}, true},     {{100000, 23}, true},
      {{49, 10}, false},  {{100001, 23}, false}, {{500, 0}, false},
      {{500, 499}, true}, {{500, 500}, false},   {{60, 60}, false},
  };
  for (const auto& [limits, sane] : cases)
    EXPECT_EQ(SaneShareLimits(limits).has_value(), sane)
        << limits.maxCharacters << " " << limits.charactersPerUrl;
}

TEST(MastodonServerAddress, TakesAHostOrAnAddressHttpsOrLoopbackHttp) {
  struct Case {
    const char* typed;
    std::optional<std::string> server;
  };
  const Case cases[] = {
      {"mastodon.social", "https://mastodon.social"},
      {" Mastodon.Social ", "https://mastodon.social"},
      {"example.org:8443", "https://example.org:8443"},
      {"https://mastodon.social/", "https://mastodon.social"},
      {"http://127.0.0.1:3000", "http://127.0.0.1:3000"},
      {"http://mastodon.social", std::nullopt},
      {"mastodon.social/@alice", std::nullopt},
      {"alice@mastodon.social", std::nullopt},
      {"mastodon.social:0", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckedMastodonServer(c.typed), c.server) << c.typed;
}

TEST(MastodonRateLimit, ReadsTheResetTimeInIso8601) {
  using std::chrono::system_clock;
  const auto at = [](std::time_t t) { return system_clock::from_time_t(t); };
  EXPECT_EQ(ReadIsoTime("2020-09-08T13:25:00.019685Z"), at(1599571500));
  EXPECT_EQ(ReadIsoTime("2020-09-08T16:25:00+03:00"), at(1599571500));
  EXPECT_EQ(ReadIsoTime("2020-09-08T13:25:00Z"), at(1599571500));
  for (const char* bad :
       {"", "1599571500", "2020-09-08 13:25:00Z", "2020-13-08T13:25:00Z", "2020-09-08T13:25:00",
        "2020-09-08T13:25:00.Z", "8858-09-08T13:25:00.019685Z"})
    EXPECT_FALSE(ReadIsoTime(bad)) << bad;
}

TEST(MastodonSignIn, SendsOnlyTheVerifiersS256HashAndAFreshState) {
  // RFC 7636, appendix B.
  EXPECT_EQ(PkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  const MastodonApp app{"id&=1", "secret"};
  const MastodonSignIn a = BeginMastodonSignIn("https://m.example", app);
  const MastodonSignIn b = BeginMastodonSignIn("https://m.example", app);
  EXPECT_NE(a.state, b.state);
  EXPECT_NE(a.verifier, b.verifier);
  EXPECT_GE(a.verifier.size(), 43u);
  EXPECT_EQ(a.authorizeUrl.rfind("https://m.example/oauth/authorize?", 0), 0u);
  EXPECT_EQ(QueryValue(a.authorizeUrl, "client_id"), "id&=1");
  EXPECT_EQ(QueryValue(a.authorizeUrl, "response_type"), "code");
  EXPECT_EQ(QueryValue(a.authorizeUrl, "redirect_uri"), kMastodonRedirect);
  EXPECT_EQ(QueryValue(a.authorizeUrl, "scope"),
            "write:statuses write:media read:accounts read:statuses");
  EXPECT_EQ(QueryValue(a.authorizeUrl, "state"), a.state);
  EXPECT_EQ(QueryValue(a.authorizeUrl, "code_challenge"), PkceChallenge(a.verifier));
  EXPECT_EQ(QueryValue(a.authorizeUrl, "code_challenge_method"), "S256");
  EXPECT_EQ(a.authorizeUrl.find(a.verifier), std::string::npos);
}

TEST(MastodonSignIn, ChecksTheRedirectsStateBeforeItsCode) {
  const MastodonSignIn signIn = BeginMastodonSignIn("https://m.example", {"id", "secret"});
  const std::string back = std::string(kMastodonRedirect) + "?";
  const std::string state = "state=" + signIn.state;
  using Kind = SignInRedirect::Kind;
  struct Case {
    std::string address;
    Kind kind;
    const char* code;
  };
  const Case cases[] = {
      {back + "code=abc&" + state, Kind::kCode, "abc"},
      {"RU.QUILLBAY.QUILLBAY:/mastodon-sign-in?" + state + "&code=a%2Bb", Kind::kCode, "a+b"},
      {back + "code=abc&state=other", Kind::kWrongState, ""},
      {back + "code=abc", Kind::kWrongState, ""},
      {back + "error=access_denied&error_description=The+resource+owner+denied&" + state,
       Kind::kRefused, ""},
      {back + state, Kind::kRefused, ""},
      {back + "code=a%20b&" + state, Kind::kRefused, ""},
      {"https://m.example/oauth/authorize?code=abc&" + state, Kind::kNotOurs, ""},
      {std::string(kMastodonRedirect) + "-not?code=abc&" + state, Kind::kNotOurs, ""},
  };
  for (const Case& c : cases) {
    const SignInRedirect redirect = ReadSignInRedirect(signIn, c.address);
    EXPECT_EQ(redirect.kind, c.kind) << c.address;
    EXPECT_EQ(redirect.code, c.code) << c.address;
  }
  EXPECT_EQ(
      ReadSignInRedirect(signIn, back + "error=access_denied&error_description=No+thanks&" + state)
          .reason,
      "access_denied: No thanks");
}

TEST(MastodonAnswers, RefuseFieldsOfTheWrongTypeOrForm) {
  EXPECT_TRUE(ReadMastodonApp(R"({"client_id":"a","client_secret":"b"})"));
  EXPECT_FALSE(ReadMastodonApp(R"({"client_id":"a b","client_secret":"b"})"));
  EXPECT_FALSE(ReadMastodonApp(R"({"client_id":1,"client_secret":"b"})"));
  EXPECT_EQ(ReadMastodonToken(R"({"access_token":"t","token_type":"Bearer"})"), "t");
  EXPECT_FALSE(ReadMastodonToken(R"({"access_token":"t","token_type":"mac"})"));
  EXPECT_FALSE(ReadMastodonToken(R"({"access_token":"t\"x","token_type":"Bearer"})"));
  const auto limits = ReadMastodonLimits(
      R"({"configuration":{"statuses":{"max_characters":1000,"characters_reserved_per_url":30}}})");
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->maxCharacters, 1000u);
  EXPECT_EQ(limits->charactersPerUrl, 30u);
  EXPECT_EQ(ReadMastodonLimits(R"({"domain":"x"})")->maxCharacters, 500u);
  EXPECT_FALSE(ReadMastodonLimits(R"({"configuration":{"statuses":{"max_characters":-1}}})"));
  EXPECT_FALSE(ReadMastodonLimits(R"({"configuration":{"statuses":{"max_characters":"500"}}})"));
  const auto status = ReadMastodonStatus(R"({"id":"1","url":null,"uri":"https://m.example/s/1"})");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->url, "https://m.example/s/1");
  EXPECT_FALSE(ReadMastodonStatus(R"({"id":"1","url":"javascript:void"})"));
  EXPECT_FALSE(ReadMastodonStatus(R"({"id":"1 2","url":"https://m.example/1"})"));
  EXPECT_EQ(ReadMastodonError(R"({"error":"invalid_grant","error_description":"bad\ncode"})"),
            "invalid_grant: bad code");
  EXPECT_FALSE(ReadMastodonError("<html>"));
  EXPECT_EQ(VisibilityName(MastodonVisibility::kFollowersOnly), "private");
  EXPECT_EQ(VisibilityFromName("unlisted"), MastodonVisibility::kUnlisted);
  EXPECT_FALSE(VisibilityFromName("direct"));
}

}  // namespace
}  // namespace quillbay
