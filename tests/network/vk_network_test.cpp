// Signing in with VK ID and posting to a wall against the tests' own strict
// VK ID and API server (tests/fixtures/vk_server.py) over real HTTP on
// 127.0.0.1, with the keyring of the test's own D-Bus session: the code
// exchanged once and only with its verifier and device id, the tokens in the
// keyring and in no file, renewed and refused, the communities the account
// runs, a post as the community with its link, one post after a lost answer,
// a captcha answered, and each of VK's errors as its kind.
#include <gtest/gtest.h>

#include <thread>

#include "network/network_support.h"
#include "network/stopped_keyring.h"
#include "networks/vk/vk_account.h"
#include "networks/vk/vk_photos.h"
#include "services/share_texts.h"
#include "support/png_file.h"

namespace quillbay {
namespace {

using Kind = VkErrorKind;
using nlohmann::json;

constexpr const char* kAppId = "51234567";
constexpr std::int64_t kUserId = 1234567;

class VkNetwork : public ::testing::Test {
 protected:
  // The keyring outlives the test when its tests run in one process.
  void TearDown() override { ForgetVkSession(keyring, kUserId); }

  VkSignIn Begin() { return BeginVkSignIn(server_.BaseUrl(), kAppId, VkRedirectFor(kAppId)); }

  // What the view does on VK ID's page: it loads the page, the user fills in
  // the login form and presses a button; VK ID answers with a redirect,
  // whose address is returned ("" when the page is shown again).
  std::string AnswerAuthorizePage(const VkSignIn& signIn, const std::string& decision,
                                  const std::string& password = "correct horse") {
    HttpExchange page;
    page.url = signIn.authorizeUrl;
    const HttpReply shown = http.Exchange(page, {});
    EXPECT_EQ(shown.status, 200) << shown.body;
    EXPECT_NE(shown.body.find(">Разрешить</button>"), std::string::npos);
    EXPECT_NE(shown.body.find(">Отмена</button>"), std::string::npos);
    HttpExchange form;
    form.method = "POST";
    form.url = server_.BaseUrl() + "/authorize";
    form.headers = {"Content-Type: application/x-www-form-urlencoded"};
    form.body = signIn.authorizeUrl.substr(signIn.authorizeUrl.find('?') + 1) +
                "&login=alice&password=" + PercentEncodeQueryValue(password) +
                "&decision=" + decision;
    const HttpReply answer = http.Exchange(form, {});
    if (answer.status != 302) return {};
    return answer.headers.at("location");
  }

  VkSession SignIn() {
    const VkSignIn signIn = Begin();
    const VkSignInRedirect redirect =
        ReadVkSignInRedirect(signIn, AnswerAuthorizePage(signIn, "allow"));
    EXPECT_EQ(redirect.kind, VkSignInRedirect::Kind::kCode);
    return SignInToVk(client, keyring, signIn, redirect, std::chrono::system_clock::now());
  }

  void Control(const std::string& path) { server_.Control(path); }
  json Posts() { return test::ControlJson(server_, "/_control/posts"); }
  int Requests(const std::string& what) {
    return test::ControlJson(server_, "/_control/requests").value(what, 0);
  }
  // The parameters of the last request to `path`.
  json LastParams(const std::string& path) {
    const json log = test::ControlJson(server_, "/_control/log");
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if ((*it)["path"] == path) return (*it)["params"];
    return json::object();
  }

  test::FixtureServer server_{"vk_server.py", {kAppId}};
  CurlExchanger http;
  VkClient client{http, {server_.BaseUrl() + "/method", server_.BaseUrl()}};
  KeyringSecretStore keyring;
  const PostTexts texts{"https://blog.example/статья?a=1&b=2#часть", "Заголовок «новый»",
                        "Описание: всё & сразу", "русский язык, C++"};
  const VkPost post = BuildVkPost(texts);
};

TEST_F(VkNetwork, SignsInThroughVkIdsPageAndKeepsTheTokensInTheKeyringOnly) {
  const VkSignIn signIn = Begin();
  // A wrong password shows the form again: no code, nothing exchanged.
  EXPECT_EQ(AnswerAuthorizePage(signIn, "allow", "wrong"), "");
  const VkSignInRedirect redirect =
      ReadVkSignInRedirect(signIn, AnswerAuthorizePage(signIn, "allow"));
  ASSERT_EQ(redirect.kind, VkSignInRedirect::Kind::kCode);
  EXPECT_EQ(Requests("/oauth2/auth"), 0);

  const VkSession session =
      SignInToVk(client, keyring, signIn, redirect, std::chrono::system_clock::now());
  EXPECT_EQ(session.userId, kUserId);
  EXPECT_EQ(session.deviceId, redirect.deviceId);
  const json sent = LastParams("/oauth2/auth");
  EXPECT_EQ(sent["grant_type"], "authorization_code");
  EXPECT_EQ(sent["device_id"], redirect.deviceId);
  EXPECT_EQ(sent["redirect_uri"], "vk51234567://vk.com/blank.html");
  EXPECT_EQ(sent["client_id"], kAppId);

  const auto kept = KeptVkSession(keyring, kUserId);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->accessToken, session.accessToken);
  EXPECT_EQ(kept->refreshToken, session.refreshToken);
  EXPECT_EQ(kept->deviceId, session.deviceId);
  EXPECT_TRUE(test::FilesHolding(session.accessToken).empty());
  EXPECT_TRUE(test::FilesHolding(session.refreshToken).empty());
}

TEST_F(VkNetwork, TokensAKeyringCannotKeepAreInNoFileEither) {
  const VkSignIn signIn = Begin();
  const VkSignInRedirect redirect =
      ReadVkSignInRedirect(signIn, AnswerAuthorizePage(signIn, "allow"));
  ASSERT_EQ(redirect.kind, VkSignInRedirect::Kind::kCode);
  KeyringSecretStore impatient(std::chrono::milliseconds(500));
  {
    test::StoppedKeyring stopped;
    EXPECT_THROW(SignInToVk(client, impatient, signIn, redirect, std::chrono::system_clock::now()),
                 SecretStoreUnavailable);
  }
  // VK ID gave the tokens; every token of the test's server starts so.
  EXPECT_EQ(Requests("/oauth2/auth"), 1);
  EXPECT_TRUE(test::FilesHolding("vk2.a.").empty());
  EXPECT_FALSE(KeptVkSession(keyring, kUserId));
}

TEST_F(VkNetwork, RefusesEveryCodeThatIsNotThisSignInsOwn) {
  struct Case {
    const char* what;
    // Spoils the sign-in or the redirect before the exchange.
    void (*spoil)(VkSignIn&, VkSignInRedirect&);
    bool reachesVkId;
  };
  const Case cases[] = {
      {"another verifier", [](VkSignIn& s, VkSignInRedirect&) { s.verifier = NewVkKey(); }, true},
      {"another device", [](VkSignIn&, VkSignInRedirect& r) { r.deviceId = "another-device"; },
       true},
      {"another redirect", [](VkSignIn& s, VkSignInRedirect&) { s.redirect += "x"; }, true},
      {"a code never given", [](VkSignIn&, VkSignInRedirect& r) { r.code = NewVkKey(); }, true},
  };
  int exchanges = 0;
  for (const Case& c : cases) {
    VkSignIn signIn = Begin();
    VkSignInRedirect redirect = ReadVkSignInRedirect(signIn, AnswerAuthorizePage(signIn, "allow"));
    ASSERT_EQ(redirect.kind, VkSignInRedirect::Kind::kCode) << c.what;
    c.spoil(signIn, redirect);
    try {
      SignInToVk(client, keyring, signIn, redirect, std::chrono::system_clock::now());
      ADD_FAILURE() << c.what << ": signed in";
    } catch (const VkError& e) {
      EXPECT_EQ(e.kind(), Kind::kSignInRefused) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("invalid_grant"), std::string::npos) << e.what();
    }
    exchanges += c.reachesVkId;
    EXPECT_EQ(Requests("/oauth2/auth"), exchanges) << c.what;
    EXPECT_FALSE(KeptVkSession(keyring, kUserId)) << c.what;
  }

  // A code works once.
  const VkSignIn signIn = Begin();
  const VkSignInRedirect redirect =
      ReadVkSignInRedirect(signIn, AnswerAuthorizePage(signIn, "allow"));
  SignInToVk(client, keyring, signIn, redirect, std::chrono::system_clock::now());
  try {
    client.ExchangeCode(signIn, redirect.code, redirect.deviceId);
    ADD_FAILURE() << "a used code was exchanged again";
  } catch (const VkError& e) {
    EXPECT_EQ(e.kind(), Kind::kSignInRefused) << e.what();
  }

  // A forged state and "Отмена" never reach the exchange.
  const VkSignIn other = Begin();
  const std::string forged = AnswerAuthorizePage(other, "allow");
  const VkSignInRedirect wrong = ReadVkSignInRedirect(signIn, forged);
  EXPECT_EQ(wrong.kind, VkSignInRedirect::Kind::kWrongState);
  const VkSignIn cancelled = Begin();
  const VkSignInRedirect refused =
      ReadVkSignInRedirect(cancelled, AnswerAuthorizePage(cancelled, "cancel"));
  EXPECT_EQ(refused.kind, VkSignInRedirect::Kind::kRefused);
  EXPECT_EQ(refused.reason, "access_denied: user denied access");
  const int before = Requests("/oauth2/auth");
  for (const auto& [s, r] : {std::pair{signIn, wrong}, std::pair{cancelled, refused}}) {
    try {
      SignInToVk(client, keyring, s, r, std::chrono::system_clock::now());
      ADD_FAILURE() << "exchanged without a code of this sign-in";
    } catch (const VkError& e) {
      EXPECT_EQ(e.kind(), Kind::kSignInRefused) << e.what();
    }
  }
  EXPECT_EQ(Requests("/oauth2/auth"), before);
}

TEST_F(VkNetwork, RenewsTheTokenBeforeItRunsOutAndAsksToSignInAgainWhenTheRenewalIsRefused) {
  const auto now = std::chrono::system_clock::now();
  const VkSession first = SignIn();
  ASSERT_EQ(Requests("/oauth2/auth"), 1);
  // Within its hour the kept token serves.
  const VkSession same = FreshVkSession(client, keyring, kAppId, kUserId, now);
  EXPECT_EQ(same.accessToken, first.accessToken);
  EXPECT_EQ(Requests("/oauth2/auth"), 1);

  // Five minutes before its end it is renewed, on the device it was given to.
  const VkSession renewed =
      FreshVkSession(client, keyring, kAppId, kUserId, now + std::chrono::minutes(56));
  EXPECT_EQ(Requests("/oauth2/auth"), 2);
  EXPECT_NE(renewed.accessToken, first.accessToken);
  EXPECT_NE(renewed.refreshToken, first.refreshToken);
  EXPECT_EQ(LastParams("/oauth2/auth")["grant_type"], "refresh_token");
  EXPECT_EQ(LastParams("/oauth2/auth")["device_id"], first.deviceId);
  EXPECT_EQ(KeptVkSession(keyring, kUserId)->accessToken, renewed.accessToken);
  EXPECT_TRUE(test::FilesHolding(renewed.refreshToken).empty());
  EXPECT_EQ(client.ManagedGroups(renewed.accessToken).size(), 2u);

  // A refresh token works once.
  try {
    client.Refresh(kAppId, first.refreshToken, first.deviceId);
    ADD_FAILURE() << "a used refresh token was taken";
  } catch (const VkError& e) {
    EXPECT_EQ(e.kind(), Kind::kSignInAgain) << e.what();
  }

  // Tokens revoked on VK's side: the renewal is refused, and says so.
  Control("/_control/revoke");
  try {
    FreshVkSession(client, keyring, kAppId, kUserId, now + std::chrono::hours(2));
    ADD_FAILURE() << "renewed a revoked session";
  } catch (const VkError& e) {
    EXPECT_EQ(e.kind(), Kind::kSignInAgain) << e.what();
  }
  try {
    client.ManagedGroups(renewed.accessToken);
    ADD_FAILURE() << "a revoked token was taken";
  } catch (const VkError& e) {
    EXPECT_EQ(e.kind(), Kind::kSignInAgain);
    EXPECT_EQ(e.code(), 5);
  }
}

TEST_F(VkNetwork, AnExpiredTokenIsVksErrorFiveAndTheRenewedOneWorks) {
  Control("/_control/lifetime?seconds=1");
  const VkSession session = SignIn();
  // VK ID's own clock ends the token: wait for it, within a limit.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  bool expired = false;
  while (!expired && std::chrono::steady_clock::now() < limit) {
    try {
      client.Wall(session.accessToken, kUserId, 1);
      std::this_thread::yield();
    } catch (const VkError& e) {
      ASSERT_EQ(e.kind(), Kind::kSignInAgain) << e.what();
      EXPECT_NE(std::string(e.what()).find("expired"), std::string::npos) << e.what();
      expired = true;
    }
  }
  ASSERT_TRUE(expired);
  Control("/_control/lifetime?seconds=3600");
  const VkSession renewed =
      FreshVkSession(client, keyring, kAppId, kUserId, std::chrono::system_clock::now());
  EXPECT_TRUE(client.Wall(renewed.accessToken, kUserId, 1).empty());
}

TEST_F(VkNetwork, ListsTheCommunitiesWhereTheAccountIsAnAdministratorOrEditor) {
  const VkSession session = SignIn();
  const std::vector<VkGroup> groups = client.ManagedGroups(session.accessToken);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].id, 1001);
  EXPECT_EQ(groups[0].name, "Блог & заметки");
  EXPECT_EQ(groups[0].screenName, "quillbay_blog");
  EXPECT_EQ(groups[0].adminLevel, 3);
  EXPECT_EQ(groups[1].id, 1002);
  EXPECT_EQ(groups[1].adminLevel, 2);
  const json sent = LastParams("/method/groups.get");
  EXPECT_EQ(sent["filter"], "admin,editor");
  EXPECT_EQ(sent["extended"], "1");
  EXPECT_EQ(sent["v"], kVkApiVersion);

  // The choice as settings.ini keeps it.
  for (const VkWall wall : {VkWall{}, VkWall{1001}, VkWall{1002}})
    EXPECT_EQ(ReadVkWallSetting(VkWallSetting(wall)), wall) << VkWallSetting(wall);
  for (const char* bad : {"", "club", "club0", "club-5", "public1001", "own "})
    EXPECT_FALSE(ReadVkWallSetting(bad)) << bad;
}

TEST_F(VkNetwork, PostsTheTextWithItsOneLinkAsTheCommunityOrOnTheOwnWall) {
  const VkSession session = SignIn();
  EXPECT_EQ(post.message,
            "Заголовок «новый»\n\nОписание: всё & сразу\n\n"
            "https://blog.example/статья?a=1&b=2#часть\n\n#русскийязык #C");
  struct Case {
    VkWall wall;
    std::int64_t owner;
    const char* link;
    json fromGroup;
  };
  const Case cases[] = {
      {VkWall{1001}, -1001, "https://vk.com/wall-1001_1", "1"},
      {VkWall{1002}, -1002, "https://vk.com/wall-1002_1", "1"},
      {VkWall{}, kUserId, "https://vk.com/wall1234567_1", nullptr},
  };
  std::size_t made = 0;
  for (const Case& c : cases) {
    const std::string key = NewVkKey();
    const VkPublished published = PublishToVk(client, session, c.wall, post, key, false);
    EXPECT_EQ(published.link, c.link);
    EXPECT_FALSE(published.found);
    const json posts = Posts();
    ASSERT_EQ(posts.size(), ++made);
    const json& sent = posts.back();
    EXPECT_EQ(sent["owner_id"], c.owner);
    EXPECT_EQ(sent["from_group"], c.fromGroup);
    EXPECT_EQ(sent["text"], post.message);
    EXPECT_EQ(sent["links"], json::array({texts.url}));
    EXPECT_EQ(sent["guid"], key);
    EXPECT_TRUE(IsVkKey(key));
  }
  // What the history may hold of other networks is not taken for a guid.
  for (const char* other : {"", "3jzfcijpj2z2a", "not a key with blanks in it at all......",
                            "https://vk.com/wall-1001_1"})
    EXPECT_FALSE(IsVkKey(other)) << other;

  // A community where the account only moderates, or is a member.
  for (const std::int64_t community : {1003, 1004}) {
    try {
      PublishToVk(client, session, VkWall{community}, post, NewVkKey(), false);
      ADD_FAILURE() << community << ": posted";
    } catch (const VkError& e) {
      EXPECT_EQ(e.kind(), Kind::kNoRight) << e.what();
      EXPECT_EQ(e.code(), 214);
    }
  }
  EXPECT_EQ(Posts().size(), made);
  EXPECT_EQ(Requests("wall.post"), 5);
}

TEST_F(VkNetwork, ALostAnswerIsLookedUpOnTheWallAndEndsInOnePost) {
  const VkSession session = SignIn();
  const std::string key = NewVkKey();
  Control("/_control/drop-next-post");
  try {
    PublishToVk(client, session, VkWall{1001}, post, key, false);
    ADD_FAILURE() << "the dropped answer arrived";
  } catch (const VkError& e) {
    EXPECT_EQ(e.kind(), Kind::kNetwork) << e.what();
  }
  ASSERT_EQ(Posts().size(), 1u);

  const VkPublished found = PublishToVk(client, session, VkWall{1001}, post, key, true);
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.link, "https://vk.com/wall-1001_1");
  EXPECT_EQ(Requests("wall.get"), 1);
  EXPECT_EQ(Requests("wall.post"), 1);
  EXPECT_EQ(LastParams("/method/wall.get")["owner_id"], "-1001");

  // Sent again under the same guid, VK makes nothing new either.
  const VkPublished again = PublishToVk(client, session, VkWall{1001}, post, key, false);
  EXPECT_EQ(again.postId, 1);
  EXPECT_EQ(Requests("wall.post"), 2);
  EXPECT_EQ(Posts().size(), 1u);

  // A post of other texts on the wall is not taken for it.
  const VkPost other = BuildVkPost({texts.url, "Другой заголовок", "", ""});
  const VkPublished made = PublishToVk(client, session, VkWall{1001}, other, NewVkKey(), true);
  EXPECT_FALSE(made.found);
  EXPECT_EQ(made.postId, 2);
  EXPECT_EQ(Posts().size(), 2u);
}

TEST_F(VkNetwork, ACaptchaIsAnsweredWithItsSidAndKeyOnce) {
  const VkSession session = SignIn();
  Control("/_control/captcha-next");
  const std::string key = NewVkKey();
  VkCaptchaAnswer answer;
  try {
    PublishToVk(client, session, VkWall{}, post, key, false);
    ADD_FAILURE() << "posted without the captcha";
  } catch (const VkError& e) {
    ASSERT_EQ(e.kind(), Kind::kCaptcha) << e.what();
    EXPECT_FALSE(e.captchaSid.empty());
    HttpExchange picture;
    picture.url = e.captchaImg;
    const HttpReply shown = http.Exchange(picture, {});
    EXPECT_EQ(shown.status, 200);
    EXPECT_EQ(shown.headers.at("content-type"), "image/png");
    answer.sid = e.captchaSid;
  }
  EXPECT_TRUE(Posts().empty());

  // A wrong answer is asked again, with a new picture.
  answer.key = "wrong";
  try {
    PublishToVk(client, session, VkWall{}, post, key, false, answer);
    ADD_FAILURE() << "a wrong answer passed";
  } catch (const VkError& e) {
    ASSERT_EQ(e.kind(), Kind::kCaptcha) << e.what();
    EXPECT_NE(e.captchaSid, answer.sid);
    answer.sid = e.captchaSid;
  }
  answer.key = "quillbay";
  const VkPublished published = PublishToVk(client, session, VkWall{}, post, key, false, answer);
  EXPECT_EQ(published.link, "https://vk.com/wall1234567_1");
  EXPECT_EQ(Posts().size(), 1u);
  EXPECT_EQ(LastParams("/method/wall.post")["captcha_sid"], answer.sid);
  EXPECT_EQ(LastParams("/method/wall.post")["captcha_key"], "quillbay");
  EXPECT_EQ(Requests("wall.post"), 3);
}

TEST_F(VkNetwork, EachOfVksErrorsHasItsKindAndVksOwnText) {
  const VkSession session = SignIn();
  struct Case {
    int code;
    Kind kind;
    const char* text;
    bool retryAt;
  };
  const Case cases[] = {
      {5, Kind::kSignInAgain, "User authorization failed: invalid access_token (4).", false},
      {6, Kind::kRateLimited, "Too many requests per second", true},
      {9, Kind::kRateLimited, "Flood control", false},
      {15, Kind::kNoRight, "Access denied: no access to call this method", false},
      {203, Kind::kNoRight, "Access to group denied: access to the group is denied.", false},
      {214, Kind::kNoRight, "Access to adding post denied", false},
      {100, Kind::kRejected, "One of the parameters specified was missing or invalid", false},
      {1, Kind::kRejected, "Unknown error occurred", false},
  };
  int calls = 0;
  for (const Case& c : cases) {
    Control("/_control/fail-next?code=" + std::to_string(c.code) + "&method=wall.post");
    try {
      PublishToVk(client, session, VkWall{1001}, post, NewVkKey(), false);
      ADD_FAILURE() << c.code << ": posted";
    } catch (const VkError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.code;
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(std::string(e.what()), c.text);
      EXPECT_EQ(e.retryAt().has_value(), c.retryAt) << c.code;
    }
    EXPECT_EQ(Requests("wall.post"), ++calls);
  }
  EXPECT_TRUE(Posts().empty());

  // Two links are refused by VK, and a post over the program's bound never
  // leaves.
  try {
    VkPost twoLinks = post;
    twoLinks.link = texts.url + ",https://other.example/";
    PublishToVk(client, session, VkWall{}, twoLinks, NewVkKey(), false);
    ADD_FAILURE() << "two links passed";
  } catch (const VkError& e) {
    EXPECT_EQ(e.kind(), Kind::kRejected) << e.what();
    EXPECT_EQ(e.code(), 100);
  }
  const VkPost tooLong = BuildVkPost({texts.url, std::string(kVkMessageLimit, 'a'), "", ""});
  EXPECT_FALSE(tooLong.Fits());
  try {
    PublishToVk(client, session, VkWall{}, tooLong, NewVkKey(), false);
    ADD_FAILURE() << "a post over the bound went";
  } catch (const VkError& e) {
    EXPECT_EQ(e.kind(), Kind::kTooLong) << e.what();
  }
  EXPECT_EQ(Requests("wall.post"), calls + 1);
}

// A post with a publish date ahead is VK's to keep: postponed on the wall,
// not among its published posts, and published by VK at its time; a date
// not ahead is refused.
TEST_F(VkNetwork, APostWithAPublishDateAheadIsPostponedByVkAndADateNotAheadIsRefused) {
  const VkSession session = SignIn();
  const std::int64_t now = std::time(nullptr);
  VkWallPostRequest request{-1001,      true,         post.message,  texts.url,
                            NewVkKey(), std::nullopt, now + 3 * 3600};
  const std::int64_t id = client.PostOnWall(session.accessToken, request);
  EXPECT_EQ(LastParams("/method/wall.post").value("publish_date", ""),
            std::to_string(now + 3 * 3600));
  const json made = Posts();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].value("id", 0), id);
  EXPECT_EQ(made[0].value("post_type", ""), "postpone");
  EXPECT_EQ(made[0].value("date", std::int64_t{0}), now + 3 * 3600);
  EXPECT_TRUE(client.Wall(session.accessToken, -1001, 10).empty())
      << "a postponed post is among the published ones";

  for (const std::int64_t date : {now - 60, std::int64_t{0}}) {
    request.guid = NewVkKey();
    request.publishDate = date;
    try {
      client.PostOnWall(session.accessToken, request);
      ADD_FAILURE() << "a publish date not ahead was taken: " << date;
    } catch (const VkError& e) {
      EXPECT_EQ(e.kind(), VkErrorKind::kRejected) << e.what();
      EXPECT_NE(std::string(e.what()).find("publish_date"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Posts().size(), 1u);
}

TEST_F(VkNetwork, PhotosGoUpAreSavedToTheWallAndAttachedBesideTheLink) {
  const VkSession session = SignIn();
  std::vector<DescribedPicture> pictures;
  for (const char* caption : {"Дом у реки", ""}) {
    const PictureOutcome prepared =
        PreparePicture(test::BlackPng(640, 480), "дом.png", kVkPictureLimits);
    ASSERT_TRUE(prepared.picture) << prepared.notice;
    pictures.push_back({*prepared.picture, caption});
  }
  for (const VkWall& wall : {VkWall{1001}, VkWall{}}) {
    const std::string key = NewVkKey();
    const VkPublished published =
        PublishToVkWithPhotos(client, session, wall, post, key, false, pictures);
    const json sent = Posts().back();
    EXPECT_EQ(sent["id"], published.postId);
    EXPECT_EQ(sent["owner_id"], wall.OwnerId(kUserId));
    EXPECT_EQ(sent["text"], post.message);
    EXPECT_EQ(sent["links"], json::array({texts.url}));
    ASSERT_EQ(sent["photos"].size(), 2u);
    EXPECT_EQ(sent["photos"][0]["caption"], "Дом у реки");
    EXPECT_EQ(sent["photos"][1]["caption"], "");
    EXPECT_EQ(sent["photos"][0]["size"], pictures[0].picture.bytes.size());
  }
  EXPECT_EQ(Requests("photos.getWallUploadServer"), 2);
  EXPECT_EQ(Requests("/upload/wall"), 4);
  EXPECT_EQ(Requests("photos.saveWallPhoto"), 4);
}

}  // namespace
}  // namespace quillbay
