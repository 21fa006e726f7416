// Pictures and threads on the real reference PDS, through the tests' proxy:
// the records as the repository keeps them, a reply's strong references,
// and a thread whose answer is lost in the middle, or which stops half-sent,
// made exactly once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_network.h"
#include "networks/bluesky/bluesky_thread.h"
#include "networks/bluesky/record_key.h"
#include "pds_support.h"
#include "publishing/thread_keys.h"
#include "support/fixture_server.h"
#include "support/png_file.h"
#include "support/shipped_service.h"
#include "support/test_environment.h"

namespace quillbay {
namespace {

using nlohmann::json;

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

class BlueskyThreadPdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    proxy_ = std::make_unique<test::FixtureServer>("pds_proxy.py",
                                                   std::vector<std::string>{test::PdsAddress()});
    server_ = proxy_->BaseUrl();
  }

  test::PdsAccount Connected(const std::string& prefix) {
    test::PdsAccount account = test::MakeAccount(prefix);
    ConnectBlueskyAccount(http_, keyring_, server_, account.handle, account.appPassword);
    return account;
  }

  BlueskyThreadRequest Request(const test::PdsAccount& account, std::vector<BlueskyPost> parts,
                               std::vector<std::string> keys) {
    BlueskyThreadRequest request;
    request.server = server_;
    request.handle = account.handle;
    request.parts = std::move(parts);
    request.recordKeys = std::move(keys);
    request.withThumbnail = false;
    return request;
  }

  // A post of three parts: a description of sentences far past 300
  // graphemes.
  std::vector<BlueskyPost> ThreeParts() {
    const PostTexts texts{server_ + "/article/thread", "Поездка на дачу",
                          Repeated("Мы снова поехали на дачу и посадили там яблоню. ", 12),
                          "дача, сад"};
    const auto parts = BlueskyThreadParts(WholeBlueskyPost(test::ShippedService("bluesky"), texts));
    EXPECT_TRUE(parts);
    EXPECT_EQ(parts ? parts->size() : 0, 3u);
    return parts ? *parts : std::vector<BlueskyPost>{};
  }

  json Record(const test::PdsAccount& account, const std::string& key) {
    return test::XrpcGet("com.atproto.repo.getRecord?repo=" + account.did +
                         "&collection=app.bsky.feed.post&rkey=" + key);
  }

  // Each next post answers the first and the one before it, by the uri
  // and cid the repository gives them.
  void ExpectThread(const test::PdsAccount& account, const std::vector<std::string>& keys,
                    const std::vector<BlueskyPost>& parts) {
    std::vector<json> stored;
    for (const std::string& key : keys) stored.push_back(Record(account, key));
    for (std::size_t i = 0; i < stored.size(); ++i) {
      const json& value = stored[i]["value"];
      EXPECT_EQ(value["text"], parts[i].text) << i;
      if (i == 0) {
        EXPECT_FALSE(value.contains("reply"));
        EXPECT_EQ(value["embed"]["$type"], "app.bsky.embed.external");
        continue;
      }
      const json& reply = value["reply"];
      EXPECT_EQ(reply["root"]["uri"], stored[0]["uri"]) << i;
      EXPECT_EQ(reply["root"]["cid"], stored[0]["cid"]) << i;
      EXPECT_EQ(reply["parent"]["uri"], stored[i - 1]["uri"]) << i;
      EXPECT_EQ(reply["parent"]["cid"], stored[i - 1]["cid"]) << i;
      EXPECT_FALSE(value.contains("embed")) << i;
    }
  }

  int Creates() {
    return json::parse(proxy_->Control("/_control/requests"))
        .value("/xrpc/com.atproto.repo.createRecord", 0);
  }

  CurlExchanger http_;
  KeyringSecretStore keyring_;
  std::unique_ptr<test::FixtureServer> proxy_;
  std::string server_;
  const BlueskyNetwork bluesky_;
};

TEST_F(BlueskyThreadPdsTest, TwoPicturesGoWithTheirDescriptionsInPlaceOfTheCard) {
  const test::PdsAccount account = Connected("pictures");
  const PostTexts texts{server_ + "/article/pictures", "Дом и сад", "Два снимка", ""};
  std::vector<DescribedPicture> pictures;
  for (const auto& [width, height, alt] :
       {std::tuple{600u, 400u, "Дом с красной крышей"}, std::tuple{300u, 500u, "Яблоня в цвету"}}) {
    const PictureOutcome outcome =
        PreparePicture(test::BlackPng(width, height), "снимок.png", kBlueskyPictureLimits);
    ASSERT_TRUE(outcome.picture) << outcome.notice;
    pictures.push_back({*outcome.picture, alt});
  }
  BlueskyThreadRequest request = Request(
      account, {BuildBlueskyPost(test::ShippedService("bluesky"), texts)}, {NewRecordKey()});
  request.pictures = pictures;
  const BlueskyThreadResult result =
      PublishBlueskyThread(http_, keyring_, request, std::chrono::system_clock::now());
  ASSERT_EQ(result.records.size(), 1u);

  const json value = Record(account, request.recordKeys[0])["value"];
  ASSERT_EQ(value["embed"]["$type"], "app.bsky.embed.images");
  const json& images = value["embed"]["images"];
  ASSERT_EQ(images.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(images[i]["alt"], pictures[i].alt);
    EXPECT_EQ(images[i]["aspectRatio"]["width"], pictures[i].picture.width);
    EXPECT_EQ(images[i]["aspectRatio"]["height"], pictures[i].picture.height);
    const std::string blob = test::GetBlob(account.did, images[i]["image"]["ref"]["$link"]);
    EXPECT_EQ(blob, pictures[i].picture.bytes) << "the blob is the picture as the program made it";
    EXPECT_EQ(images[i]["image"]["mimeType"], pictures[i].picture.mimeType);
  }
  // The link is in the text's facets, since there is no card.
  bool linked = false;
  for (const json& facet : value["facets"])
    linked |= facet["features"][0].value("uri", "") == texts.url;
  EXPECT_TRUE(linked);
  EXPECT_EQ(test::ListPosts(account.did).size(), 1u);
}

TEST_F(BlueskyThreadPdsTest, AThreadOfThreeIsRepliesToItsFirstAndToTheOneBefore) {
  const test::PdsAccount account = Connected("thread");
  const std::vector<BlueskyPost> parts = ThreeParts();
  ASSERT_EQ(parts.size(), 3u);
  const std::vector<std::string> keys{NewRecordKey(), NewRecordKey(), NewRecordKey()};
  const BlueskyThreadResult result = PublishBlueskyThread(
      http_, keyring_, Request(account, parts, keys), std::chrono::system_clock::now());
  EXPECT_EQ(result.found, 0u);
  EXPECT_EQ(result.link, PublishedPostLink(account.handle, keys[0]));
  ExpectThread(account, keys, parts);
  EXPECT_EQ(test::ListPosts(account.did).size(), 3u);
}

TEST_F(BlueskyThreadPdsTest, ALostAnswerAfterTheSecondPostEndsWithExactlyThreePosts) {
  const test::PdsAccount account = Connected("lostpart");
  const std::vector<BlueskyPost> parts = ThreeParts();
  ASSERT_EQ(parts.size(), 3u);
  const std::vector<std::string> keys{NewRecordKey(), NewRecordKey(), NewRecordKey()};
  proxy_->Control("/_control/swallow-create?after=1");
  const BlueskyThreadResult result = PublishBlueskyThread(
      http_, keyring_, Request(account, parts, keys), std::chrono::system_clock::now());
  EXPECT_EQ(result.found, 1u) << "the second post was not found after its lost answer";
  EXPECT_EQ(Creates(), 3);
  ExpectThread(account, keys, parts);
  EXPECT_EQ(test::ListPosts(account.did).size(), 3u);
}

// The keys come from the history, as the program's next press takes them.
TEST_F(BlueskyThreadPdsTest, AThreadLeftHalfSentGoesOnFromItsFirstMissingPost) {
  const test::PdsAccount account = Connected("halfsent");
  const std::vector<BlueskyPost> parts = ThreeParts();
  ASSERT_EQ(parts.size(), 3u);
  const std::string path = test::MakeTempDir("thread-history") + "/history.sqlite";
  const std::string first = NewRecordKey();
  std::vector<std::string> keys;
  {
    auto history = PostHistory::Open(path, nullptr);
    ASSERT_TRUE(history);
    keys = KeepThreadKeys(history.get(), bluesky_, {first, false}, 3).value();
  }
  proxy_->Control("/_control/reject-create?pass=0&after=2");
  try {
    PublishBlueskyThread(http_, keyring_, Request(account, parts, keys),
                         std::chrono::system_clock::now());
    ADD_FAILURE() << "the third post's refusal did not stand";
  } catch (const BlueskyError& e) {
    EXPECT_EQ(e.kind(), BlueskyErrorKind::kRejected) << e.what();
  }
  ASSERT_EQ(test::ListPosts(account.did).size(), 2u);

  auto history = PostHistory::Open(path, nullptr);
  ASSERT_TRUE(history);
  const auto kept = KeepThreadKeys(history.get(), bluesky_, {first, true}, 3);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, keys);
  BlueskyThreadRequest again = Request(account, parts, *kept);
  again.mayExist = true;
  const BlueskyThreadResult result =
      PublishBlueskyThread(http_, keyring_, again, std::chrono::system_clock::now());
  EXPECT_EQ(result.found, 2u);
  EXPECT_EQ(Creates(), 4) << "two made, one refused, the third made";
  ExpectThread(account, keys, parts);
  EXPECT_EQ(test::ListPosts(account.did).size(), 3u);
}

}  // namespace
}  // namespace quillbay
