// Connecting and posting to Mastodon against the tests' own strict server
// (tests/fixtures/mastodon_server.py) over real HTTP on 127.0.0.1, with the
// keyring of the test's own D-Bus session: the PKCE sign-in as the view
// goes through it, the token revoked on signing out and checked with the
// server, the exact status text, never two statuses for one post, and a
// notice for each refusal.
#include "networks/mastodon/mastodon_network.h"

#include <gtest/gtest.h>

#include <functional>

#include "network/network_support.h"
#include "networks/bluesky/bluesky_notices.h"
#include "networks/mastodon/mastodon_account.h"
#include "networks/mastodon/mastodon_notices.h"
#include "networks/mastodon/mastodon_server_schedule.h"
#include "networks/mastodon/mastodon_thread.h"
#include "publishing/post_history.h"
#include "services/catalogue_reading.h"
#include "services/share_texts.h"
#include "support/png_file.h"
#include "support/shipped_service.h"

namespace quillbay {
namespace {

using Kind = MastodonError::Kind;
using nlohmann::json;

// Each test gets its own server process state, HTTP client and keyring access, and signs in the
// way a user would: Begin() prepares the PKCE data, AnswerAuthorizePage() plays the browser, and
// SignIn() reads the redirect and trades its code for an account whose token lands in the keyring.
// Request() then builds a post for that account. What really happened is judged by the server's
// own records, through Statuses() and Requests(), as well as by what the client returns.
class MastodonNetwork : public ::testing::Test {
 protected:
  // The keyring outlives the test when its tests run in one process.
  void TearDown() override {
    // Both keyring entries are filed under the server's address, port included. Left behind, they
    // would be found by a later test whose server got the same port, and that server knows neither
    // the app nor the token.
    keyring.Remove(kMastodonAppServiceId, server);
    DisconnectMastodonAccount(keyring, server, "alice@127.0.0.1:" + std::to_string(server_.port()));
  }

  // What the view does on the authorize page: it loads the page, the user
  // fills in the login form and presses a button; the server answers with a
  // redirect, whose address is returned.
  std::string AnswerAuthorizePage(const MastodonSignIn& signIn, const std::string& decision,
                                  const std::string& password = "correct horse") {
    HttpExchange page;
    page.url = signIn.authorizeUrl;
    const HttpReply shown = http.Exchange(page, {});
    // EXPECT and not ASSERT, here and in the other helpers that return a value: a fatal assertion
    // returns without a value and compiles only in a void function.
    EXPECT_EQ(shown.status, 200) << shown.body;
    EXPECT_NE(shown.body.find("id=\"authorize\""), std::string::npos);
    HttpExchange form;
    form.method = "POST";
    form.url = server_.BaseUrl() + "/oauth/authorize";
    form.headers = {"Content-Type: application/x-www-form-urlencoded"};
    // Everything after the "?" of the authorize address goes back as form fields, already encoded,
    // so the server sees the same sign-in parameters twice. The password is encoded here because
    // its default has a space; the decision is appended as it is and must need no encoding.
    form.body = signIn.authorizeUrl.substr(signIn.authorizeUrl.find('?') + 1) +
                "&username=alice&password=" + PercentEncodeQueryValue(password) +
                "&decision=" + decision;
    const HttpReply answer = http.Exchange(form, {});
    // An empty string means that the server did not redirect, which is what a wrong password leads
    // to. The header is looked up by its lower-case name, and a 302 without it throws.
    if (answer.status != 302) return {};
    return answer.headers.at("location");
  }

  // Can be called repeatedly in a test: the app is registered by the first call only, while each
  // call gives a sign-in with a verifier and a state of its own. The refusal test depends on both.
  MastodonSignIn Begin() {
    return BeginMastodonSignIn(server, MastodonAppFor(http, keyring, server));
  }

  MastodonAccount SignIn() {
    const MastodonSignIn signIn = Begin();
    const SignInRedirect redirect =
        ReadSignInRedirect(signIn, AnswerAuthorizePage(signIn, "allow"));
    EXPECT_EQ(redirect.kind, SignInRedirect::Kind::kCode);
    return FinishMastodonSignIn(http, keyring, signIn, redirect.code);
  }

  // Reads the keyring directly, past the publishing code. Empty stands for no entry as well as for
  // an entry without a token, so callers that need a token must check for it.
  std::string KeptToken(const MastodonAccount& account) {
    const auto kept =
        keyring.Lookup(kMastodonServiceId, MastodonKeyringAccount(account.server, account.name));
    if (!kept) return {};
    return json::parse(*kept).value("access_token", "");
  }

  // The server is asked for its limits on each call, so limits changed through /_control/limits
  // count from the next request built. A text over the limit is still returned, with its count,
  // and is refused only on publishing.
  MastodonPublishRequest Request(const MastodonAccount& account, const PostTexts& texts,
                                 const std::string& key) {
    return {account.server, account.name,
            BuildMastodonStatus(test::ShippedService("mastodon"), texts,
                                MastodonClient(http, server).InstanceLimits()),
            MastodonVisibility::kUnlisted, key};
  }

  json Statuses() { return test::ControlJson(server_, "/_control/statuses"); }
  // The server counts by method and path, as in "POST /oauth/token"; a request that never came
  // counts 0.
  int Requests(const std::string& what) {
    return test::ControlJson(server_, "/_control/requests").value(what, 0);
  }

  // Must stay above the server address below: members are initialised in the order of declaration,
  // and the address is read from the running server.
  test::FixtureServer server_{"mastodon_server.py"};
  const std::string server = server_.BaseUrl();
  CurlExchanger http;
  KeyringSecretStore keyring;
  const PostTexts texts{"https://blog.example/статья?a=1&b=50%25#часть", "Заголовок «новый»",
                        "Описание: всё & сразу", "русский язык, C++"};
};

TEST_F(MastodonNetwork, SignsInWithPkceAndKeepsTheTokenInTheKeyringOnly) {
  const MastodonAccount account = SignIn();
  EXPECT_EQ(account.name, "alice@127.0.0.1:" + std::to_string(server_.port()));
  EXPECT_EQ(account.displayName, "Алиса");
  EXPECT_EQ(account.profileUrl, server + "/@alice");
  const std::string token = KeptToken(account);
  // With an empty token the search through the files would prove nothing.
  ASSERT_FALSE(token.empty());
  EXPECT_TRUE(test::FilesHolding(token).empty());

  // The registration is made once per server and then read from the keyring.
  const MastodonApp again = MastodonAppFor(http, keyring, server);
  EXPECT_EQ(Requests("POST /api/v1/apps"), 1);
  const auto app = keyring.Lookup(kMastodonAppServiceId, server);
  ASSERT_TRUE(app);
  EXPECT_EQ(json::parse(*app).value("client_id", ""), again.clientId);
  EXPECT_TRUE(test::FilesHolding(again.clientSecret).empty());
}

TEST_F(MastodonNetwork, RefusesAWrongVerifierAReusedCodeAWrongStateAndADenial) {
  const MastodonSignIn signIn = Begin();
  const SignInRedirect redirect = ReadSignInRedirect(signIn, AnswerAuthorizePage(signIn, "allow"));
  ASSERT_EQ(redirect.kind, SignInRedirect::Kind::kCode);

  // Only the verifier is exchanged, for one from another sign-in of the same app, so the refusal
  // can have no other cause. The code survives this failed try and is used again below with the
  // right verifier.
  MastodonSignIn wrongVerifier = signIn;
  wrongVerifier.verifier = BeginMastodonSignIn(server, signIn.app).verifier;
  try {
    FinishMastodonSignIn(http, keyring, wrongVerifier, redirect.code);
    ADD_FAILURE() << "a wrong verifier was accepted";
  } catch (const MastodonError& e) {
    EXPECT_EQ(e.kind(), Kind::kSignInRefused) << e.what();
    EXPECT_NE(std::string(e.what()).find("invalid_grant"), std::string::npos) << e.what();
    EXPECT_NE(MastodonNotice(e).find("Вход в Mastodon не состоялся"), std::string::npos);
  }
  EXPECT_EQ(Requests("POST /oauth/token"), 1);

  // The right verifier works once; the same code a second time is refused
  // and takes the token it gave with it.
  const MastodonAccount account = FinishMastodonSignIn(http, keyring, signIn, redirect.code);
  try {
    // The exchange goes through the client directly, which is not given the keyring. The account's
    // token therefore stays stored, and the publish that follows really sends it and learns from
    // the server that it no longer holds.
    MastodonClient(http, server).ExchangeCode(signIn.app, redirect.code, signIn.verifier);
    ADD_FAILURE() << "a code was used twice";
  } catch (const MastodonError& e) {
    EXPECT_EQ(e.kind(), Kind::kSignInRefused) << e.what();
  }
  try {
    PublishToMastodon(http, keyring, Request(account, texts, NewIdempotencyKey()));
    ADD_FAILURE() << "a revoked token posted";
  } catch (const MastodonError& e) {
    EXPECT_EQ(e.kind(), Kind::kSignInNeeded) << e.what();
  }

  // An answer carrying another state is refused before any exchange.
  const MastodonSignIn other = Begin();
  const std::string back = AnswerAuthorizePage(other, "allow");
  ASSERT_FALSE(back.empty());
  // One and the same address is read against two sign-ins: it fails for the first and gives a code
  // for the one it belongs to, so the state alone decides.
  EXPECT_EQ(ReadSignInRedirect(signIn, back).kind, SignInRedirect::Kind::kWrongState);
  EXPECT_EQ(ReadSignInRedirect(other, back).kind, SignInRedirect::Kind::kCode);

  const MastodonSignIn denied = Begin();
  const SignInRedirect refusal = ReadSignInRedirect(denied, AnswerAuthorizePage(denied, "deny"));
  EXPECT_EQ(refusal.kind, SignInRedirect::Kind::kRefused);
  EXPECT_NE(refusal.reason.find("access_denied"), std::string::npos) << refusal.reason;
  // A wrong password keeps the user on the form: no redirect at all.
  EXPECT_EQ(AnswerAuthorizePage(Begin(), "allow", "wrong"), "");
  // The wrong verifier, the right one and the reused code make three exchanges. The foreign state,
  // the denial and the wrong password add none.
  EXPECT_EQ(Requests("POST /oauth/token"), 3);
}

TEST_F(MastodonNetwork, SigningOutRevokesTheTokenOnTheServerAndRemovesItHereEitherWay) {
  using Revoked = MastodonRevocation::Kind;
  const MastodonApp app = MastodonAppFor(http, keyring, server);
  const MastodonApp other = MastodonClient(http, server).RegisterApp();
  const auto keepApp = [&](const MastodonApp& kept) {
    keyring.Store(kMastodonAppServiceId, server, "Quillbay: Mastodon test",
                  json{{"client_id", kept.clientId},
                       {"client_secret", kept.clientSecret},
                       {"redirect_uri", kMastodonRedirect}}
                      .dump());
  };
  struct Case {
    const char* what;
    std::function<void()> before;  // once signed in
    Revoked kind;
    const char* reason;  // in the revocation's reason
  };
  const Case cases[] = {
      {"revoked", [] {}, Revoked::kRevoked, ""},
      {"no answer", [&] { server_.Control("/_control/drop-next-revoke"); }, Revoked::kUnreachable,
       ""},
      // The server takes a token back only from the client it was issued to,
      // as the client's secret proves.
      {"another client", [&] { keepApp(other); }, Revoked::kNotRevoked, "unauthorized_client"},
      {"a wrong secret",
       [&] {
         keepApp({app.clientId, other.clientSecret});
       },
       Revoked::kNotRevoked, "unauthorized_client"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keepApp(app);
    const MastodonAccount account = SignIn();
    const std::string token = KeptToken(account);
    ASSERT_FALSE(token.empty());
    c.before();
    const int asked = Requests("POST /oauth/revoke");
    const MastodonRevocation revocation = SignOutOfMastodon(http, keyring, server, account.name);
    EXPECT_EQ(Requests("POST /oauth/revoke"), asked + 1);
    EXPECT_EQ(revocation.kind, c.kind) << revocation.reason;
    EXPECT_NE(revocation.reason.find(c.reason), std::string::npos) << revocation.reason;
    EXPECT_EQ(KeptToken(account), "") << "the token goes here whatever the server said";
    bool works = true;
    try {
      MastodonClient(http, server).VerifyCredentials(token);
    } catch (const MastodonError& e) {
      EXPECT_EQ(e.kind(), Kind::kSignInNeeded) << e.what();
      works = false;
    }
    EXPECT_EQ(works, c.kind != Revoked::kRevoked);
  }
  // Signed out already: nothing is kept, nothing is asked.
  const int asked = Requests("POST /oauth/revoke");
  EXPECT_EQ(SignOutOfMastodon(http, keyring, server, "alice@127.0.0.1:1").kind, Revoked::kNoToken);
  EXPECT_EQ(Requests("POST /oauth/revoke"), asked);
}

TEST_F(MastodonNetwork, TheAccountsCheckTellsATokenTheServerNoLongerTakes) {
  const MastodonAccount account = SignIn();
  struct Case {
    const char* what;
    const char* control;  // "": none
    bool withLimits;
    bool refused;
    bool limits;   // the limits came
    int verifies;  // verify_credentials asked
  };
  const Case cases[] = {
      {"taken", "", true, false, true, 1},
      {"taken, no limits asked for", "", false, false, false, 1},
      // Refused already: the account is not asked about.
      {"the limits refused with 401", "/_control/fail-next?status=401", true, true, false, 0},
      // Any other failure says nothing of the token.
      {"the limits failing with 503", "/_control/fail-next?status=503", true, false, false, 1},
      {"the account refused with 401", "/_control/fail-next?status=401", false, true, false, 1},
      {"revoked", "/_control/revoke", true, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.control) server_.Control(c.control);
    const int verified = Requests("GET /api/v1/accounts/verify_credentials");
    const MastodonAccountCheck check =
        CheckMastodonAccount(http, keyring, server, account.name, c.withLimits);
    EXPECT_EQ(Requests("GET /api/v1/accounts/verify_credentials"), verified + c.verifies);
    ASSERT_EQ(check.refused.has_value(), c.refused);
    if (check.refused) {
      EXPECT_EQ(check.refused->kind(), Kind::kSignInNeeded);
      EXPECT_STREQ(check.refused->what(), "The access token is invalid");
    }
    EXPECT_EQ(check.limits.has_value(), c.limits);
  }
  // No token kept: nothing to refuse, and the account is not asked about.
  const int verified = Requests("GET /api/v1/accounts/verify_credentials");
  EXPECT_FALSE(CheckMastodonAccount(http, keyring, server, "bob@127.0.0.1:1", true).refused);
  EXPECT_EQ(Requests("GET /api/v1/accounts/verify_credentials"), verified);
}

TEST_F(MastodonNetwork, PostsTheExactTextUnderItsKeyAndKeepsTheLinkInTheHistory) {
  const MastodonAccount account = SignIn();
  auto history = PostHistory::Open(test::MakeTempDir("history") + "/history.sqlite", nullptr);
  ASSERT_TRUE(history);
  const auto postId = history->AddPost(texts, 100);
  const IdempotentPostKey key = MastodonKeyForPost(*history, texts.url, account.name, 150);
  EXPECT_FALSE(key.reused);
  history->Record(postId,
                  {kMastodonServiceId, OutcomeState::kSending, "", 100, key.key, "", account.name});

  const MastodonPublishRequest request = Request(account, texts, key.key);
  EXPECT_EQ(request.status.text,
            "Заголовок «новый»\n\nОписание: всё & сразу\n\n"
            "https://blog.example/статья?a=1&b=50%25#часть\n\n#русскийязык #C");
  const MastodonStatus status = PublishToMastodon(http, keyring, request);
  history->Record(postId, {kMastodonServiceId, OutcomeState::kPosted, "", 101, key.key, status.url,
                           account.name});

  const json made = Statuses();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]["status"], request.status.text);
  EXPECT_EQ(made[0]["visibility"], "unlisted");
  EXPECT_EQ(made[0]["language"], "ru");
  EXPECT_EQ(made[0]["key"], key.key);
  EXPECT_EQ(status.url, server + "/@alice/" + made[0]["id"].get<std::string>());
  const auto latest = history->LatestForAddress(texts.url);
  EXPECT_EQ(latest.at(kMastodonServiceId).link, status.url);
  EXPECT_EQ(latest.at(kMastodonServiceId).account, account.name);
  // Posted: the next post of the address gets a key of its own.
  EXPECT_FALSE(MastodonKeyForPost(*history, texts.url, account.name, 150).reused);
}

TEST_F(MastodonNetwork, ALostAnswerIsAskedForUnderTheSameKeyAndMakesOneStatus) {
  const MastodonAccount account = SignIn();
  // The first answer is lost; the client asks again at once under the key.
  server_.Control("/_control/drop-next-status");
  const MastodonStatus first =
      PublishToMastodon(http, keyring, Request(account, texts, NewIdempotencyKey()));
  EXPECT_EQ(Requests("POST /api/v1/statuses"), 2);
  ASSERT_EQ(Statuses().size(), 1u);
  EXPECT_EQ(first.id, Statuses()[0]["id"].get<std::string>());

  // A 500, then a lost answer for the second try: the post stays "sending"
  // with its key, and the next try, under that key, is given the status made
  // then.
  auto history = PostHistory::Open(test::MakeTempDir("history") + "/history.sqlite", nullptr);
  ASSERT_TRUE(history);
  const PostTexts other{"https://blog.example/второй", "Второй", "", ""};
  const auto postId = history->AddPost(other, 100);
  const IdempotentPostKey key = MastodonKeyForPost(*history, other.url, account.name, 150);
  history->Record(postId,
                  {kMastodonServiceId, OutcomeState::kSending, "", 100, key.key, "", account.name});
  const MastodonPublishRequest request = Request(account, other, key.key);
  server_.Control("/_control/drop-next-status");
  server_.Control("/_control/fail-next?status=500");
  try {
    PublishToMastodon(http, keyring, request);
    ADD_FAILURE() << "two failures in a row were not reported";
  } catch (const MastodonError& e) {
    EXPECT_EQ(e.kind(), Kind::kNetwork) << e.what();
    EXPECT_TRUE(MastodonPostMayBeMade(e));
  }
  ASSERT_EQ(Statuses().size(), 2u);
  const IdempotentPostKey again = MastodonKeyForPost(*history, other.url, account.name, 150);
  EXPECT_TRUE(again.reused);
  EXPECT_EQ(again.key, key.key);
  EXPECT_FALSE(MastodonKeyForPost(*history, other.url, "bob@elsewhere", 150).reused);
  const MastodonStatus second =
      PublishToMastodon(http, keyring, Request(account, other, again.key));
  EXPECT_EQ(Statuses().size(), 2u);
  EXPECT_EQ(second.id, Statuses()[1]["id"].get<std::string>());
}

TEST_F(MastodonNetwork, EachRefusalIsOneNoticeNamingMastodonAndWhatToDo) {
  const MastodonAccount account = SignIn();
  struct Case {
    const char* control;
    Kind kind;
    const char* inNotice;
  };
  // A 503 is tried a second time by the client, so it must be set twice to reach the caller. The
  // others are reported after one answer. The 200 stands for a success whose body is no status.
  const Case cases[] = {
      {"/_control/fail-next?status=401", Kind::kSignInNeeded, "Войдите заново"},
      {"/_control/fail-next?status=422", Kind::kRejected, "Text character limit of 500 exceeded"},
      {"/_control/fail-next?status=429&reset=2030-01-01T10:15:00.000Z", Kind::kRateLimited,
       "Попробуйте после"},
      {"/_control/fail-next?status=503&times=2", Kind::kServerFailed, "Попробуйте позже"},
      {"/_control/fail-next?status=200", Kind::kBadAnswer, "ответил непонятно"},
  };
  for (const Case& c : cases) {
    // A new key for each case keeps the posts independent, and building the request before the
    // failure is set lets the post itself meet the failure.
    const MastodonPublishRequest request = Request(account, texts, NewIdempotencyKey());
    server_.Control(c.control);
    try {
      PublishToMastodon(http, keyring, request);
      ADD_FAILURE() << c.control << ": no failure";
    } catch (const MastodonError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.control << ": " << e.what();
      const std::string notice = MastodonNotice(e);
      EXPECT_NE(notice.find("Mastodon"), std::string::npos) << notice;
      EXPECT_NE(notice.find(c.inNotice), std::string::npos) << notice;
      if (c.kind == Kind::kRateLimited) {
        EXPECT_EQ(e.retryAt(), ReadIsoTime("2030-01-01T10:15:00Z"));
      }
    }
  }
  EXPECT_TRUE(Statuses().empty());
  // Nothing failed for good: the same request goes through now.
  PublishToMastodon(http, keyring, Request(account, texts, NewIdempotencyKey()));
  EXPECT_EQ(Statuses().size(), 1u);
}

// The look-up for a post whose key the server forgot reads the account's
// list page by page (max_id), newest first, as far back as the first try.
TEST_F(MastodonNetwork, APostIsLookedForPageByPageBackToItsFirstTry) {
  const MastodonAccount account = SignIn();
  const auto since = std::chrono::system_clock::now() - std::chrono::seconds(5);
  const PostTexts sought{"https://blog.example/искомый?a=1&b=2", "Искомый <пост> & «он»", "", ""};
  const MastodonStatus made =
      PublishToMastodon(http, keyring, Request(account, sought, NewIdempotencyKey()));
  for (int i = 0; i < 45; ++i)
    PublishToMastodon(
        http, keyring,
        Request(account,
                {"https://blog.example/" + std::to_string(i), "Пост " + std::to_string(i), "", ""},
                NewIdempotencyKey()));
  const std::string list = "GET /api/v1/accounts/109348/statuses";
  const auto found =
      FindMastodonPost(http, keyring, {server, account.name, sought.url, sought.title, since});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, made.id);
  EXPECT_EQ(found->url, made.url);
  EXPECT_EQ(Requests(list), 2) << "the second page holds it";

  // Not there: the pages end, and nothing is found.
  const auto missing = FindMastodonPost(
      http, keyring, {server, account.name, sought.url + "&c=3", sought.title, since});
  EXPECT_FALSE(missing);
  EXPECT_EQ(Requests(list), 4);
  // Made before the first try: another post of the address, not this one.
  EXPECT_FALSE(FindMastodonPost(
      http, keyring,
      {server, account.name, sought.url, sought.title, since + std::chrono::hours(1)}));
  EXPECT_EQ(Statuses().size(), 46u);
}

// A sign-in made before the program asked to read the account's statuses
// cannot look a post up: it is asked to sign in again, and nothing is sent.
TEST_F(MastodonNetwork, ATokenThatMayNotReadStatusesIsAskedToSignInAgain) {
  MastodonSignIn signIn = Begin();
  const std::string all = PercentEncodeQueryValue(kMastodonScopes);
  const std::string older = PercentEncodeQueryValue("write:statuses write:media read:accounts");
  const std::size_t at = signIn.authorizeUrl.find("scope=" + all);
  ASSERT_NE(at, std::string::npos) << signIn.authorizeUrl;
  signIn.authorizeUrl.replace(at + 6, all.size(), older);
  const SignInRedirect redirect = ReadSignInRedirect(signIn, AnswerAuthorizePage(signIn, "allow"));
  ASSERT_EQ(redirect.kind, SignInRedirect::Kind::kCode);
  const MastodonAccount account = FinishMastodonSignIn(http, keyring, signIn, redirect.code);
  try {
    FindMastodonPost(
        http, keyring,
        {server, account.name, texts.url, texts.title, std::chrono::system_clock::now()});
    ADD_FAILURE() << "the list was read without read:statuses";
  } catch (const MastodonError& e) {
    EXPECT_EQ(e.kind(), Kind::kSignInNeeded) << e.what();
    EXPECT_TRUE(MastodonLookUpNeedsSignIn(e));
    EXPECT_NE(MastodonLookUpNotice(e).find("войдите заново"), std::string::npos);
  }
  EXPECT_EQ(Requests("GET /api/v1/accounts/109348/statuses"), 1);
  EXPECT_EQ(Requests("POST /api/v1/statuses"), 0);
}

TEST_F(MastodonNetwork, CountsEachAddressAsTheServerSaysAgainstItsLimit) {
  const MastodonAccount account = SignIn();
  server_.Control("/_control/limits?max=60&per_url=23");
  const std::string url = "https://blog.example/" + std::string(100, 'a');
  // 35 + 2 + 23: the address of 121 characters counts 23.
  const PostTexts fits{url, std::string(35, 'z'), "", ""};
  const MastodonPublishRequest request = Request(account, fits, NewIdempotencyKey());
  EXPECT_EQ(request.status.limit, 60u);
  EXPECT_EQ(request.status.counted, 60u);
  EXPECT_TRUE(request.status.Fits());
  PublishToMastodon(http, keyring, request);
  EXPECT_EQ(Statuses().size(), 1u);

  // One letter more: 36 + 2 + 23 = 61, just over the limit of 60.
  const PostTexts over{url, std::string(36, 'z'), "", ""};
  const MastodonPublishRequest tooLong = Request(account, over, NewIdempotencyKey());
  EXPECT_EQ(tooLong.status.counted, 61u);
  try {
    PublishToMastodon(http, keyring, tooLong);
    ADD_FAILURE() << "a status over the limit was sent";
  } catch (const MastodonError& e) {
    // This kind comes from the client's own count; a refusal by the server would be kRejected, as
    // the direct post below shows.
    EXPECT_EQ(e.kind(), Kind::kTooLong);
  }
  // The server counts it the same: sent anyway, it is refused.
  try {
    MastodonClient(http, server)
        .PostStatus(KeptToken(account), {tooLong.status.text, MastodonVisibility::kPublic, "k"});
    ADD_FAILURE() << "the server took 61 characters";
  } catch (const MastodonError& e) {
    EXPECT_EQ(e.kind(), Kind::kRejected);
    EXPECT_NE(std::string(e.what()).find("limit of 60"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Statuses().size(), 1u);
}

// A status scheduled ahead is the server's to keep: the answer is a
// ScheduledStatus, no status is made, and the list, the new time and the
// cancel all go to the server.
TEST_F(MastodonNetwork, AStatusScheduledAheadIsKeptListedMovedAndCancelledOnTheServer) {
  const MastodonAccount account = SignIn();
  const auto now = std::chrono::system_clock::now();
  const auto at = std::chrono::time_point_cast<std::chrono::seconds>(now + std::chrono::hours(3));
  const std::string key = NewIdempotencyKey();
  const MastodonPublishRequest request = Request(account, texts, key);
  const MastodonScheduledStatus made = ScheduleOnMastodon(http, keyring, request, at);
  EXPECT_EQ(made.scheduledAt, at);
  EXPECT_EQ(made.text, request.status.text);
  const json kept = test::ControlJson(server_, "/_control/scheduled");
  ASSERT_EQ(kept.size(), 1u) << kept.dump();
  EXPECT_EQ(kept[0].value("id", ""), made.id);
  EXPECT_EQ(kept[0].value("scheduled_at", ""), MastodonIsoTime(at));
  EXPECT_EQ(kept[0]["params"].value("text", ""), request.status.text);
  EXPECT_EQ(kept[0]["params"].value("visibility", ""), "unlisted");
  EXPECT_TRUE(Statuses().empty()) << "a status was made at once";

  // The same key again (an answer lost on the way) is the same one.
  EXPECT_EQ(ScheduleOnMastodon(http, keyring, request, at).id, made.id);
  EXPECT_EQ(test::ControlJson(server_, "/_control/scheduled").size(), 1u);

  const auto listed = ScheduledOnMastodon(http, keyring, account.server, account.name);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, made.id);
  EXPECT_EQ(listed[0].scheduledAt, at);

  const auto later = at + std::chrono::hours(1);
  EXPECT_EQ(MoveOnMastodon(http, keyring, account.server, account.name, made.id, later).scheduledAt,
            later);
  EXPECT_EQ(ScheduledOnMastodon(http, keyring, account.server, account.name).at(0).scheduledAt,
            later);

  CancelOnMastodon(http, keyring, account.server, account.name, made.id);
  EXPECT_TRUE(ScheduledOnMastodon(http, keyring, account.server, account.name).empty());
  EXPECT_EQ(Requests("DELETE /api/v1/scheduled_statuses/" + made.id), 1);
  try {
    CancelOnMastodon(http, keyring, account.server, account.name, made.id);
    ADD_FAILURE() << "a cancelled status was cancelled again";
  } catch (const MastodonError& e) {
    EXPECT_EQ(e.kind(), Kind::kRejected) << e.what();
  }
}

// The server's five minutes: a time nearer is refused, and the program,
// which asks a minute more, keeps such a post itself.
TEST_F(MastodonNetwork, ATimeWithinFiveMinutesIsRefusedByTheServerAndKeptByTheProgram) {
  const MastodonAccount account = SignIn();
  const auto now = std::chrono::system_clock::now();
  struct Case {
    const char* what;
    std::chrono::seconds ahead;
    bool serverTakes;
    bool leftToServer;
  } const cases[] = {
      {"in a past minute", -std::chrono::minutes(1), false, false},
      {"in four minutes", std::chrono::minutes(4), false, false},
      {"in five and a half minutes", std::chrono::seconds(330), true, false},
      {"in ten minutes", std::chrono::minutes(10), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MastodonKeepsItself(now + c.ahead, now), c.leftToServer);
    try {
      ScheduleOnMastodon(http, keyring, Request(account, texts, NewIdempotencyKey()),
                         now + c.ahead);
      EXPECT_TRUE(c.serverTakes) << "the server took a time too near";
    } catch (const MastodonError& e) {
      EXPECT_FALSE(c.serverTakes) << e.what();
      EXPECT_TRUE(MastodonRefusedTheTime(e)) << e.what();
    }
  }
  EXPECT_EQ(test::ControlJson(server_, "/_control/scheduled").size(), 2u);
  // Moving one to a time too near is refused the same way, and it keeps its
  // time.
  const auto listed = ScheduledOnMastodon(http, keyring, account.server, account.name);
  ASSERT_EQ(listed.size(), 2u);
  try {
    MoveOnMastodon(http, keyring, account.server, account.name, listed[0].id,
                   now + std::chrono::minutes(2));
    ADD_FAILURE() << "moved to within five minutes";
  } catch (const MastodonError& e) {
    EXPECT_TRUE(MastodonRefusedTheTime(e)) << e.what();
  }
  EXPECT_EQ(ScheduledOnMastodon(http, keyring, account.server, account.name).at(0).scheduledAt,
            listed[0].scheduledAt);
  EXPECT_TRUE(Statuses().empty());
}

// A text the user wrote, with addresses and mentions of accounts on other
// servers: at the limit by the program's count the server takes it, one
// over it refuses it, so the two count alike.
TEST_F(MastodonNetwork, AWrittenTextIsCountedAsTheServerCountsItsAddressesAndMentions) {
  const MastodonAccount account = SignIn();
  server_.Control("/_control/limits?max=60&per_url=23");
  const MastodonLimits limits = MastodonClient(http, server).InstanceLimits();
  // 9 + 23 + 2 + 5 + 4 + 4 = 47: each mention counts without its server.
  const std::string text = "Читайте: https://blog.example/" + std::string(80, 'p') +
                           " «@anna@mastodon.example» и @bob@сервер.рф";
  const std::size_t counted = MastodonTextLength(text, 23);
  ASSERT_EQ(counted, 47u);
  const std::string atLimit = text + " " + std::string(60 - counted - 1, 'z');
  const NetworkPost fits = quillbay::MastodonNetwork::MakeEditedStatus(
      texts, atLimit, limits, MastodonVisibility::kUnlisted);
  ASSERT_TRUE(fits.CanGo()) << fits.problems.front();
  EXPECT_EQ(fits.counted, 60u);
  const auto& status = dynamic_cast<const MastodonOwnPost&>(*fits.own).status;
  PublishToMastodon(
      http, keyring,
      {account.server, account.name, status, MastodonVisibility::kUnlisted, NewIdempotencyKey()});
  ASSERT_EQ(Statuses().size(), 1u);
  EXPECT_EQ(Statuses()[0].value("status", ""), atLimit);

  const NetworkPost over = quillbay::MastodonNetwork::MakeEditedStatus(
      texts, atLimit + "z", limits, MastodonVisibility::kUnlisted);
  EXPECT_FALSE(over.CanGo());
  EXPECT_EQ(over.counted, 61u);
  try {
    MastodonClient(http, server)
        .PostStatus(KeptToken(account), {over.text, MastodonVisibility::kPublic, "k"});
    ADD_FAILURE() << "the server took 61 characters";
  } catch (const MastodonError& e) {
    EXPECT_EQ(e.kind(), Kind::kRejected);
    EXPECT_NE(std::string(e.what()).find("limit of 60"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Statuses().size(), 1u);
}

// A picture goes up with its description, is waited for while the server
// processes it, and only then named by the status.
TEST_F(MastodonNetwork, APictureGoesWithItsDescriptionOnceProcessed) {
  const MastodonAccount account = SignIn();
  server_.Control("/_control/processing?asks=2");
  const MastodonMediaLimits limits = MastodonClient(http, server).MediaLimits("");
  EXPECT_EQ(limits.descriptionLimit, 1500u);
  EXPECT_EQ(limits.maxAttachments, 4u);
  const PictureOutcome prepared =
      PreparePicture(test::BlackPng(800, 600), "дом.png", MastodonPictureLimits(limits));
  ASSERT_TRUE(prepared.picture) << prepared.notice;
  MastodonThreadRequest request{account.server,
                                account.name,
                                {"Запись с картинкой"},
                                {NewIdempotencyKey()},
                                MastodonVisibility::kUnlisted,
                                {{*prepared.picture, "Белый дом у реки, «вид с моста»"}}};
  const std::vector<MastodonStatus> made = PublishMastodonThread(http, keyring, request);
  ASSERT_EQ(made.size(), 1u);
  // Two asks answered 206, the third found it processed.
  EXPECT_EQ(Requests("GET /api/v1/media/" + Statuses()[0]["media_ids"][0].get<std::string>()), 3)
      << "the processing was not waited for";
  const json kept = test::ControlJson(server_, "/_control/media");
  ASSERT_EQ(kept.size(), 1u);
  const json& picture = kept.begin().value();
  EXPECT_EQ(picture["description"], "Белый дом у реки, «вид с моста»");
  EXPECT_EQ(picture["focus"], json::array({0.0, 0.0}));
  EXPECT_EQ(picture["size"], prepared.picture->bytes.size());
  EXPECT_EQ(picture["status_id"], made[0].id);

  // A description past the server's limit is refused before anything goes.
  request.pictures[0].alt = std::string(1501, 'a');
  request.idempotencyKeys = {NewIdempotencyKey()};
  try {
    PublishMastodonThread(http, keyring, request);
    ADD_FAILURE() << "a description of 1501 characters was sent";
  } catch (const MastodonError& e) {
    EXPECT_EQ(e.kind(), Kind::kTooLong) << e.what();
  }
  EXPECT_EQ(Requests("POST /api/v2/media"), 1);
  EXPECT_EQ(Statuses().size(), 1u);
}

TEST_F(MastodonNetwork, ALongPostGoesAsRepliesWithTheSameVisibilityAndIsNeverSentTwice) {
  const MastodonAccount account = SignIn();
  server_.Control("/_control/limits?max=80&per_url=23");
  const PostTexts longPost{"https://blog.example/очень/длинный/адрес/статьи?с=параметрами",
                           "Длинная запись",
                           "Первое предложение о поездке на дачу. Второе предложение о саде и "
                           "яблонях. Третье предложение о доме. Четвёртое о реке и мосте. Пятое "
                           "о соседях и их собаке.",
                           "дача"};
  const auto texts = MastodonThreadTexts(test::ShippedService("mastodon"), longPost,
                                         MastodonClient(http, server).InstanceLimits());
  ASSERT_TRUE(texts);
  ASSERT_GE(texts->size(), 3u);
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < texts->size(); ++i) keys.push_back(NewIdempotencyKey());
  const MastodonThreadRequest request{
      account.server, account.name, *texts, keys, MastodonVisibility::kFollowersOnly, {}};
  // The answer to the first status is lost: asked again under its key.
  server_.Control("/_control/drop-next-status");
  const std::vector<MastodonStatus> made = PublishMastodonThread(http, keyring, request);
  ASSERT_EQ(made.size(), texts->size());
  json stored = Statuses();
  ASSERT_EQ(stored.size(), texts->size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i]["status"], (*texts)[i]);
    EXPECT_EQ(stored[i]["visibility"], "private");
    EXPECT_EQ(stored[i]["in_reply_to_id"], i == 0 ? json() : json(made[i - 1].id)) << i;
  }

  // Sent again whole, as a next try after a restart does: every status is
  // given back under its key, none made twice.
  const std::vector<MastodonStatus> again = PublishMastodonThread(http, keyring, request);
  ASSERT_EQ(again.size(), made.size());
  for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(again[i].id, made[i].id);
  EXPECT_EQ(Statuses().size(), texts->size());
}

}  // namespace
}  // namespace quillbay
