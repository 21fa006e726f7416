// Publishing to the real reference PDS (the pds group's network), through a
// proxy of the test's own, with the keyring of the test's own D-Bus session:
// the stored record is the preview's, a lost answer, a key already taken
// and a refusal each post once at most, and each failure is told apart with
// nothing posted and nothing wrongly kept.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/record_key.h"
#include "pds_support.h"
#include "publishing/graphemes.h"
#include "publishing/link_card.h"
#include "publishing/post_pictures.h"
#include "publishing/publishing_worker.h"
#include "services/catalogue_reading.h"
#include "support/fixture_server.h"
#include "support/refusing_port.h"
#include "support/shipped_service.h"
#include "support/task_queue.h"

namespace quillbay {
namespace {

using nlohmann::json;
using Kind = BlueskyError::Kind;

class BlueskyPdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    proxy_ = std::make_unique<test::FixtureServer>("pds_proxy.py",
                                                   std::vector<std::string>{test::PdsAddress()});
    server_ = proxy_->BaseUrl();
  }

  test::PdsAccount Connected(const std::string& prefix) {
    test::PdsAccount account = test::MakeAccount(prefix);
    const BlueskyAccount connected =
        ConnectBlueskyAccount(http_, keyring_, server_, account.handle, account.appPassword);
    EXPECT_EQ(connected.handle, account.handle);
    EXPECT_EQ(connected.did, account.did);
    return account;
  }

  PublishRequest Request(const test::PdsAccount& account, const PostTexts& texts) {
    PublishRequest request;
    request.server = server_;
    request.handle = account.handle;
    request.post = BuildBlueskyPost(test::ShippedService("bluesky"), texts);
    request.recordKey = NewRecordKey();
    return request;
  }

  PostTexts Article(const std::string& title, const std::string& description,
                    const std::string& tags) {
    return {server_ + "/article/p?a=1&b=%D0%B0#part", title, description, tags};
  }

  int Requests(const std::string& method) {
    const json counts = json::parse(proxy_->Control("/_control/requests"));
    return counts.value("/xrpc/" + method, 0);
  }

  std::optional<std::string> Kept(const test::PdsAccount& account) {
    return keyring_.Lookup(kBlueskyServiceId, KeyringAccountName(server_, account.handle));
  }

  CurlExchanger http_;
  KeyringSecretStore keyring_;
  std::unique_ptr<test::FixtureServer> proxy_;
  std::string server_;
};

TEST_F(BlueskyPdsTest, TheStoredRecordIsTheRowsTextWithFacetsTagsAndAThumbnail) {
  const test::PdsAccount account = Connected("card");
  const auto kept = Kept(account);
  ASSERT_TRUE(kept);
  EXPECT_NE(kept->find(account.appPassword), std::string::npos);

  const PostTexts texts = Article("Заголовок: «кириллица» и ещё", "Описание статьи для ленты",
                                  "мой блог, Путешествия по России, C++, ,  кот ");
  PublishRequest request = Request(account, texts);
  // More tags than the text has room for leave it as the record's tags.
  request.post.tags = {"ещё один"};
  const PublishResult result =
      PublishToBluesky(http_, keyring_, request, std::chrono::system_clock::now());
  EXPECT_FALSE(result.hadAlready);
  EXPECT_TRUE(result.thumbnail);
  EXPECT_EQ(result.link,
            "https://bsky.app/profile/" + account.handle + "/post/" + request.recordKey);

  const json stored = test::XrpcGet("com.atproto.repo.getRecord?repo=" + account.did +
                                    "&collection=app.bsky.feed.post&rkey=" + request.recordKey);
  EXPECT_EQ(stored["uri"], result.uri);
  const json& value = stored["value"];
  const std::string text = value["text"];
  EXPECT_EQ(text, request.post.text);
  EXPECT_EQ(text, "Заголовок: «кириллица» и ещё\n\nОписание статьи для ленты\n\n" + texts.url +
                      "\n\n#мойблог #ПутешествияпоРоссии #C #кот");
  EXPECT_EQ(value["langs"], json::array({"ru"}));
  EXPECT_EQ(value["tags"], json::array({"ещё один"}));

  // Every facet's byte range is exactly its address or hashtag.
  std::vector<std::string> covered;
  for (const json& facet : value["facets"]) {
    const std::size_t start = facet["index"]["byteStart"], end = facet["index"]["byteEnd"];
    ASSERT_LE(end, text.size());
    const json& feature = facet["features"][0];
    const std::string bytes = text.substr(start, end - start);
    if (feature["$type"] == "app.bsky.richtext.facet#link") {
      EXPECT_EQ(bytes, texts.url);
      EXPECT_EQ(feature["uri"], texts.url);
    } else {
      EXPECT_EQ(feature["$type"], "app.bsky.richtext.facet#tag");
      EXPECT_EQ(bytes, "#" + feature["tag"].get<std::string>());
    }
    covered.push_back(bytes);
  }
  EXPECT_EQ(covered, (std::vector<std::string>{texts.url, "#мойблог", "#ПутешествияпоРоссии", "#C",
                                               "#кот"}));

  // The card, and its picture: the page's image of over a megabyte, scaled.
  const json& external = value["embed"]["external"];
  EXPECT_EQ(value["embed"]["$type"], "app.bsky.embed.external");
  EXPECT_EQ(external["uri"], texts.url);
  EXPECT_EQ(external["title"], texts.title);
  EXPECT_EQ(external["description"], texts.description);
  EXPECT_GT(std::stoul(proxy_->Control("/_control/image-size")), kThumbnailByteLimit);
  const std::string cid = external["thumb"]["ref"]["$link"];
  const std::string blob = test::GetBlob(account.did, cid);
  EXPECT_LE(blob.size(), kThumbnailByteLimit);
  EXPECT_EQ(external["thumb"]["size"], blob.size());
  EXPECT_EQ(external["thumb"]["mimeType"], "image/jpeg");
  EXPECT_EQ(test::ListPosts(account.did).size(), 1u);
}

// The window fetched the post's picture for its cards: the post sends that
// picture, and neither the page nor its image is asked for again.
TEST_F(BlueskyPdsTest, APictureTheWindowHadForThePostGoesWithoutAnotherFetch) {
  const test::PdsAccount account = Connected("shared");
  PublishRequest request = Request(account, Article("Одна картинка на всех", "Описание", ""));
  request.pictures = std::make_shared<PostPictures>();
  const auto had = request.pictures->Get(http_, request.post.card.url);
  ASSERT_TRUE(had->picture.thumbnail) << had->picture.missing;
  const json before = json::parse(proxy_->Control("/_control/requests"));
  ASSERT_EQ(before.value("/article/p", 0), 1);
  ASSERT_EQ(before.value("/image.png", 0), 1);

  const PublishResult result =
      PublishToBluesky(http_, keyring_, request, std::chrono::system_clock::now());
  EXPECT_TRUE(result.thumbnail);
  const json after = json::parse(proxy_->Control("/_control/requests"));
  EXPECT_EQ(after.value("/article/p", 0), 1) << after.dump();
  EXPECT_EQ(after.value("/image.png", 0), 1) << after.dump();
  const json stored = test::XrpcGet("com.atproto.repo.getRecord?repo=" + account.did +
                                    "&collection=app.bsky.feed.post&rkey=" + request.recordKey);
  const std::string cid = stored["value"]["embed"]["external"]["thumb"]["ref"]["$link"];
  EXPECT_EQ(test::GetBlob(account.did, cid), had->picture.thumbnail->bytes)
      << "the picture the window had, not another";
}

TEST_F(BlueskyPdsTest, ALostAnswerIsLookedUpAndThePostMadeOnce) {
  const test::PdsAccount account = Connected("lost");
  PublishRequest request = Request(account, Article("Потерянный ответ", "Текст", "тег"));
  request.withThumbnail = false;
  proxy_->Control("/_control/swallow-create");

  const PublishResult result =
      PublishToBluesky(http_, keyring_, request, std::chrono::system_clock::now());
  EXPECT_TRUE(result.hadAlready);
  EXPECT_EQ(Requests("com.atproto.repo.createRecord"), 1);
  EXPECT_GE(Requests("com.atproto.repo.getRecord"), 1);
  const json posts = test::ListPosts(account.did);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["uri"], result.uri);

  // A restart with the key kept: the repository is asked, nothing is sent.
  request.mayExist = true;
  const PublishResult again =
      PublishToBluesky(http_, keyring_, request, std::chrono::system_clock::now());
  EXPECT_TRUE(again.hadAlready);
  EXPECT_EQ(again.uri, result.uri);
  EXPECT_EQ(Requests("com.atproto.repo.createRecord"), 1);
  EXPECT_EQ(test::ListPosts(account.did).size(), 1u);
}

TEST_F(BlueskyPdsTest, ARecordKeyAlreadyTakenIsFoundAndThePostMadeOnce) {
  const test::PdsAccount account = Connected("taken");
  PublishRequest request = Request(account, Article("Дважды", "Текст", "тег"));
  request.withThumbnail = false;
  const PublishResult first =
      PublishToBluesky(http_, keyring_, request, std::chrono::system_clock::now());
  EXPECT_FALSE(first.hadAlready);

  // What the reference PDS answers a key it has: a server failure, not a
  // refusal (and still one record).
  BlueskyClient client(http_, server_);
  const PdsSession session = client.CreateSession(account.handle, account.appPassword);
  try {
    client.CreateRecord(session, request.recordKey,
                        PostRecordJson(request.post, "2026-12-18T13:00:00.000Z", std::nullopt));
    ADD_FAILURE() << "a key already taken was taken again";
  } catch (const BlueskyError& e) {
    EXPECT_EQ(e.kind(), Kind::kServerFailed) << e.what();
  }

  // The same key again, as if nothing said it had gone: the repository has
  // the post.
  const PublishResult again =
      PublishToBluesky(http_, keyring_, request, std::chrono::system_clock::now());
  EXPECT_EQ(Requests("com.atproto.repo.createRecord"), 3);
  EXPECT_TRUE(again.hadAlready);
  EXPECT_EQ(again.uri, first.uri);
  EXPECT_EQ(again.link, PublishedPostLink(account.handle, request.recordKey));
  EXPECT_EQ(test::ListPosts(account.did).size(), 1u);
}

TEST_F(BlueskyPdsTest, ARefusalWithNoRecordBehindItStands) {
  const test::PdsAccount account = Connected("refusal");
  PublishRequest request = Request(account, Article("Отказ", "Текст", "тег"));
  request.withThumbnail = false;
  proxy_->Control("/_control/reject-create?pass=0");
  try {
    PublishToBluesky(http_, keyring_, request, std::chrono::system_clock::now());
    ADD_FAILURE() << "the refusal was not reported";
  } catch (const BlueskyError& e) {
    EXPECT_EQ(e.kind(), Kind::kRejected) << e.what();
  }
  EXPECT_EQ(Requests("com.atproto.repo.getRecord"), 1) << "the repository was asked";
  EXPECT_EQ(test::ListPosts(account.did).size(), 0u);
}

TEST_F(BlueskyPdsTest, ATextOverThreeHundredGraphemesIsShortenedAndAccepted) {
  const test::PdsAccount account = Connected("long");
  std::string description;
  for (int i = 0; i < 40; ++i)
    description += "Слово 👍🏽 e\u0301\u0323 👨‍👩‍👧 ";
  PublishRequest request = Request(account, Article("Длинный пост", description, "длинно, тег"));
  request.withThumbnail = false;
  ASSERT_TRUE(request.post.Fits());
  ASSERT_NE(request.post.text.find("…"), std::string::npos);

  PublishToBluesky(http_, keyring_, request, std::chrono::system_clock::now());
  const json posts = test::ListPosts(account.did);
  ASSERT_EQ(posts.size(), 1u);
  const std::string stored = posts[0]["value"]["text"];
  EXPECT_EQ(stored, request.post.text);
  EXPECT_LE(GraphemeCount(stored), kPostGraphemeLimit);
  EXPECT_GT(GraphemeCount(stored), kPostGraphemeLimit - 20);
}

TEST_F(BlueskyPdsTest, AWrongAppPasswordIsToldAndNothingKept) {
  test::PdsAccount account = test::MakeAccount("wrong");
  try {
    ConnectBlueskyAccount(http_, keyring_, server_, account.handle, "aaaa-bbbb-cccc-dddd");
    FAIL() << "connected with a wrong app password";
  } catch (const BlueskyError& e) {
    EXPECT_EQ(e.kind(), Kind::kWrongPassword) << e.what();
    EXPECT_NE(std::string(e.what()).find("AuthenticationRequired"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Requests("com.atproto.server.createSession"), 1);
  EXPECT_FALSE(Kept(account));
}

TEST_F(BlueskyPdsTest, ARevokedAppPasswordIsToldAndNothingPosted) {
  const test::PdsAccount account = Connected("revoked");
  test::RevokeAppPassword(account, account.appPasswordName);
  // The session kept from connecting has ended too (its access token has
  // run out, as it would after a while): a refresh is refused for the
  // revoked password, and so is a new login with it.
  const std::string keyringName = KeyringAccountName(server_, account.handle);
  json secret = json::parse(*Kept(account));
  secret["accessJwt"] = "expired.access.token";
  keyring_.Store(kBlueskyServiceId, keyringName, "test", secret.dump());

  PublishRequest request = Request(account, Article("Отозван", "", ""));
  request.withThumbnail = false;
  try {
    PublishToBluesky(http_, keyring_, request, std::chrono::system_clock::now());
    FAIL() << "posted with a revoked app password";
  } catch (const BlueskyError& e) {
    EXPECT_EQ(e.kind(), Kind::kPasswordRevoked) << e.what();
  }
  EXPECT_EQ(Requests("com.atproto.server.refreshSession"), 1);
  EXPECT_GE(Requests("com.atproto.server.createSession"), 2);  // connecting, then the new login
  EXPECT_TRUE(test::ListPosts(account.did).empty());
  // What the keyring holds is what was there, not a session of a failed login.
  EXPECT_EQ(json::parse(*Kept(account)), secret);
}

TEST_F(BlueskyPdsTest, AServerThatIsDownIsToldAndNothingPosted) {
  const test::PdsAccount account = Connected("down");
  const std::string before = *Kept(account);
  PublishRequest request = Request(account, Article("Сервер лежит", "", ""));
  request.withThumbnail = false;
  const test::RefusingPort down;
  request.server = down.Address();
  // The keyring's item is the proxy's server's: the same secret under the
  // other address, as a user's account on a server that went down.
  keyring_.Store(kBlueskyServiceId, KeyringAccountName(request.server, account.handle), "test",
                 before);
  try {
    PublishToBluesky(http_, keyring_, request, std::chrono::system_clock::now());
    FAIL() << "posted to a server that is down";
  } catch (const BlueskyError& e) {
    EXPECT_EQ(e.kind(), Kind::kNetwork) << e.what();
  }
  EXPECT_TRUE(test::ListPosts(account.did).empty());
  EXPECT_EQ(*Kept(account), before);
  DisconnectBlueskyAccount(keyring_, request.server, account.handle);
  EXPECT_FALSE(
      keyring_.Lookup(kBlueskyServiceId, KeyringAccountName(request.server, account.handle)));
}

TEST_F(BlueskyPdsTest, ARateLimitSaysWhenToTryAgainAndNothingIsPosted) {
  const test::PdsAccount account = Connected("limit");
  PublishRequest request = Request(account, Article("Лимит", "", ""));
  request.withThumbnail = false;
  request.mayExist = false;
  const auto reset = std::chrono::system_clock::now() + std::chrono::minutes(5);
  const auto resetSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(reset.time_since_epoch()).count();
  proxy_->Control("/_control/limit?reset=" + std::to_string(resetSeconds));
  try {
    PublishToBluesky(http_, keyring_, request, std::chrono::system_clock::now());
    FAIL() << "no rate limit told";
  } catch (const BlueskyError& e) {
    EXPECT_EQ(e.kind(), Kind::kRateLimited) << e.what();
    ASSERT_TRUE(e.retryAt());
    EXPECT_EQ(
        std::chrono::duration_cast<std::chrono::seconds>(e.retryAt()->time_since_epoch()).count(),
        resetSeconds);
  }
  EXPECT_EQ(Requests("com.atproto.repo.createRecord"), 1);
  EXPECT_TRUE(test::ListPosts(account.did).empty());

  // Later, the same key posts once.
  PublishToBluesky(http_, keyring_, request, std::chrono::system_clock::now());
  EXPECT_EQ(test::ListPosts(account.did).size(), 1u);
}

TEST_F(BlueskyPdsTest, PublishingRunsOffTheCallingThreadAndAnswersByItsQueue) {
  const test::PdsAccount account = Connected("worker");
  PublishRequest request = Request(account, Article("Из потока", "", ""));
  request.withThumbnail = false;
  test::TaskQueue gui;
  const auto callingThread = std::this_thread::get_id();
  std::thread::id workerThread;
  std::optional<std::string> link;
  {
    PublishingWorker worker(gui.Poster());
    worker.Run([&, request](HttpExchanger& http) -> std::function<void()> {
      workerThread = std::this_thread::get_id();
      KeyringSecretStore keyring;
      const PublishResult result =
          PublishToBluesky(http, keyring, request, std::chrono::system_clock::now());
      return [&link, result] { link = result.link; };
    });
    EXPECT_EQ(worker.UnderWay(), 1u);
    ASSERT_TRUE(gui.RunUntil([&] { return link.has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(worker.UnderWay(), 0u);
  }
  EXPECT_TRUE(workerThread != callingThread) << "the work ran on the calling thread";
  EXPECT_EQ(*link, "https://bsky.app/profile/" + account.handle + "/post/" + request.recordKey);
  EXPECT_EQ(test::ListPosts(account.did).size(), 1u);
}

}  // namespace
}  // namespace quillbay
