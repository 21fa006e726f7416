// Connecting a channel and posting to it against the tests' own strict Bot
// API server (tests/fixtures/telegram_server.py) over real HTTP on
// 127.0.0.1, with the keyring of the test's own D-Bus session: the exact
// HTML sent, the link kept, a lost answer never sent again, a bot that is no
// administrator said plainly.
#include <gtest/gtest.h>

#include "network/network_support.h"
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_notices.h"
#include "networks/telegram/telegram_photos.h"
#include "publishing/post_history.h"
#include "support/png_file.h"

namespace quillbay {
namespace {

using Kind = TelegramError::Kind;
using nlohmann::json;

constexpr const char* kToken = "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789ab";

class TelegramNetwork : public ::testing::Test {
 protected:
  // The keyring outlives the test when its tests run in one process.
  void TearDown() override {
    for (const char* channel :
         {"@quillbay_news", "@quillbay_other", "-1001000000003", "@quillbay_hidden"})
      keyring.Remove(kTelegramServiceId, channel);
  }

  TelegramChannel Connect(const std::string& channel, const std::string& token = kToken) {
    return ConnectTelegramChannel(http, keyring, api, token, channel);
  }
  TelegramPublishResult Publish(const std::string& channel, const TelegramPost& post) {
    return PublishToTelegram(http, keyring, api, channel, post, std::chrono::system_clock::now());
  }
  json Messages() { return test::ControlJson(server_, "/_control/messages"); }
  int Requests(const std::string& method) {
    return test::ControlJson(server_, "/_control/requests").value(method, 0);
  }

  test::FixtureServer server_{"telegram_server.py", {kToken}};
  const std::string api = server_.BaseUrl();
  CurlExchanger http;
  KeyringSecretStore keyring;
};

TEST_F(TelegramNetwork, ConnectsAChannelWhoseBotIsAnAdministratorAndKeepsTheTokenInTheKeyring) {
  const TelegramChannel channel = Connect("t.me/quillbay_news");
  EXPECT_EQ(channel.channel, "@quillbay_news");
  EXPECT_EQ(channel.chatId, -1001000000001);
  EXPECT_EQ(channel.title, "Новости & заметки");
  EXPECT_EQ(channel.username, "quillbay_news");
  EXPECT_EQ(channel.botName, "quillbay_test_bot");
  for (const char* method : {"getMe", "getChat", "getChatMember"})
    EXPECT_EQ(Requests(method), 1) << method;
  const auto kept = keyring.Lookup(kTelegramServiceId, "@quillbay_news");
  ASSERT_TRUE(kept);
  EXPECT_EQ(json::parse(*kept).value("bot_token", ""), kToken);
  EXPECT_TRUE(test::FilesHolding(kToken).empty());
}

TEST_F(TelegramNetwork, SaysPlainlyWhyAChannelCannotBeConnected) {
  struct Case {
    std::string channel;
    std::string token;
    Kind kind;
    const char* inNotice;
  };
  const Case cases[] = {
      {"@quillbay_other", kToken, Kind::kNotAdmin, "Сделайте бота администратором канала"},
      // The check itself refused: no message was in question.
      {"@quillbay_hidden", kToken, Kind::kCheckRefused,
       "Telegram не дал проверить права бота в канале @quillbay_hidden: Telegram ответил «Bad "
       "Request: member list is inaccessible». Ничего не отправлено. Сделайте бота "
       "администратором канала"},
      {"@nobody_here", kToken, Kind::kChatNotFound, "chat not found"},
      // What the program itself says of a chat is said in Russian.
      {"@quillbay_group", kToken, Kind::kChatNotFound,
       "Telegram не нашёл канал @quillbay_group («Группа» — не канал). Проверьте имя канала"},
      {"@quillbay_news", "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789zz", Kind::kWrongToken,
       "BotFather"},
      {"@quillbay_news", "not a token", Kind::kWrongToken, "BotFather"},
      {"@ab", kToken, Kind::kBadChannel, "@имя"},
  };
  for (const Case& c : cases) {
    try {
      Connect(c.channel, c.token);
      ADD_FAILURE() << c.channel << ": connected";
    } catch (const TelegramError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.channel << ": " << e.what();
      const std::string notice = TelegramNotice(e, c.channel);
      EXPECT_NE(notice.find(c.inNotice), std::string::npos) << notice;
    }
    EXPECT_FALSE(keyring.Lookup(kTelegramServiceId, c.channel)) << c.channel;
  }
  // The bot reached Telegram each time it had a token of the right form.
  EXPECT_EQ(Requests("getMe"), 5);
  EXPECT_EQ(Requests("getChatMember"), 2);

  // Posting to a channel where the bot lost its rights gives Telegram's own
  // words.
  keyring.Store(kTelegramServiceId, "@quillbay_other", "label", json{{"bot_token", kToken}}.dump());
  try {
    Publish("@quillbay_other", BuildTelegramPost({"https://a.example/", "Заголовок", "", ""}));
    ADD_FAILURE() << "posted without rights";
  } catch (const TelegramError& e) {
    EXPECT_EQ(e.kind(), Kind::kNotAdmin);
    EXPECT_EQ(TelegramNotice(e, "@quillbay_other"),
              "Бот не может публиковать в канале @quillbay_other: Telegram ответил «Bad Request: "
              "need administrator rights in the channel chat». Сделайте бота администратором "
              "канала с правом публиковать сообщения");
  }
  keyring.Remove(kTelegramServiceId, "@quillbay_other");
}

TEST_F(TelegramNetwork, SendsTheExactHtmlWithTheAddressesPreviewAndKeepsTheLink) {
  Connect("@quillbay_news");
  const PostTexts texts{"https://blog.example/a?x=1&y=2#часть", "Теги <b> & \"кавычки\"",
                        "Описание", "мой блог"};
  const TelegramPost post = BuildTelegramPost(texts);
  const TelegramPublishResult result = Publish("https://t.me/quillbay_news", post);
  const json sent = Messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["text"],
            "<b>Теги &lt;b&gt; &amp; &quot;кавычки&quot;</b>\n\nОписание\n\n"
            "<a href=\"https://blog.example/a?x=1&amp;y=2#часть\">"
            "https://blog.example/a?x=1&amp;y=2#часть</a>\n\n#мойблог");
  EXPECT_EQ(
      sent[0]["plain"],
      "Теги <b> & \"кавычки\"\n\nОписание\n\nhttps://blog.example/a?x=1&y=2#часть\n\n#мойблог");
  EXPECT_EQ(sent[0]["parse_mode"], "HTML");
  EXPECT_EQ(sent[0]["link_preview_options"],
            (json{{"url", "https://blog.example/a?x=1&y=2#часть"}, {"prefer_large_media", true}}));
  EXPECT_EQ(result.messageId, 1);
  EXPECT_EQ(result.link, "https://t.me/quillbay_news/1");

  // A private channel has no public link to keep.
  Connect("-1001000000003");
  const TelegramPublishResult hidden = Publish("-1001000000003", post);
  EXPECT_EQ(hidden.messageId, 1);
  EXPECT_EQ(hidden.link, "");
}

TEST_F(TelegramNetwork, ALostAnswerIsNeverSentAgainAndSaysThePostMayBeOut) {
  Connect("@quillbay_news");
  const PostTexts texts{"https://blog.example/a", "Заголовок", "", ""};
  auto history = PostHistory::Open(test::MakeTempDir("history") + "/history.sqlite", nullptr);
  ASSERT_TRUE(history);
  const auto postId = history->AddPost(texts, 100);
  EXPECT_FALSE(TelegramPostMayBeOut(*history, texts.url, "@quillbay_news"));
  history->Record(postId,
                  {kTelegramServiceId, OutcomeState::kSending, "", 100, "", "", "@quillbay_news"});
  server_.Control("/_control/drop-next");
  try {
    Publish("@quillbay_news", BuildTelegramPost(texts));
    ADD_FAILURE() << "a lost answer was not reported";
  } catch (const TelegramError& e) {
    EXPECT_EQ(e.kind(), Kind::kMayHaveGoneOut) << e.what();
    history->Record(postId, {kTelegramServiceId, OutcomeState::kUncertain, e.what(), 101, "", "",
                             "@quillbay_news"});
    EXPECT_EQ(TelegramNotice(e, "@quillbay_news"),
              "Ответ Telegram потерялся: сообщение могло уже появиться в канале. Посмотрите канал "
              "(https://t.me/quillbay_news), прежде чем отправлять снова");
  }
  EXPECT_EQ(Requests("sendMessage"), 1);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(TelegramPostMayBeOut(*history, texts.url, "@quillbay_news"));
  EXPECT_FALSE(TelegramPostMayBeOut(*history, texts.url, "@quillbay_other"));

  // A 5xx on sending is as uncertain; a 429 is not.
  server_.Control("/_control/fail-next?status=502");
  try {
    Publish("@quillbay_news", BuildTelegramPost(texts));
    ADD_FAILURE() << "a 502 was not reported";
  } catch (const TelegramError& e) {
    EXPECT_EQ(e.kind(), Kind::kMayHaveGoneOut) << e.what();
  }
  server_.Control("/_control/fail-next?status=429&retry_after=30");
  const auto before = std::chrono::system_clock::now();
  try {
    Publish("@quillbay_news", BuildTelegramPost(texts));
    ADD_FAILURE() << "a 429 was not reported";
  } catch (const TelegramError& e) {
    EXPECT_EQ(e.kind(), Kind::kRateLimited) << e.what();
    ASSERT_TRUE(e.retryAt());
    EXPECT_GE(*e.retryAt(), before + std::chrono::seconds(30));
  }
  EXPECT_EQ(Requests("sendMessage"), 3);
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(TelegramNetwork, StopsA4097CharacterPostBeforeSendingAndTheServerAgrees) {
  Connect("@quillbay_news");
  const std::string url = "https://a.example/x";
  const std::string title(4096 - 2 - url.size() + 1, 'z');
  const TelegramPost over = BuildTelegramPost({url, title, "", ""});
  EXPECT_EQ(over.length, 4097u);
  try {
    Publish("@quillbay_news", over);
    ADD_FAILURE() << "4097 characters were sent";
  } catch (const TelegramError& e) {
    EXPECT_EQ(e.kind(), Kind::kTooLong);
    EXPECT_NE(TelegramNotice(e, "@quillbay_news").find("4096"), std::string::npos);
  }
  EXPECT_EQ(Requests("getMe"), 1);  // the server counts
  EXPECT_EQ(Requests("sendMessage"), 0);

  // The server enforces the same bound and Telegram's markup rules: posts
  // the program would never make, forced through, are refused with its words.
  struct Forced {
    TelegramPost post;
    const char* description;
  };
  const Forced forced[] = {
      {{over.html, 4096, url}, "Bad Request: message is too long"},
      {{"<b>открыт", 6, ""},
       "Bad Request: can't parse entities: Can't find end tag corresponding to start tag \"b\""},
      {{"a & b", 5, ""}, "Bad Request: can't parse entities: Can't find end of the entity"},
      {{"<p>a</p>", 1, ""}, "Bad Request: can't parse entities: Unsupported start tag \"p\""},
  };
  for (const Forced& f : forced) {
    try {
      Publish("@quillbay_news", f.post);
      ADD_FAILURE() << f.post.html.substr(0, 20) << ": accepted";
    } catch (const TelegramError& e) {
      EXPECT_EQ(e.kind(), Kind::kRejected);
      EXPECT_EQ(std::string(e.what()).rfind(f.description, 0), 0u) << e.what();
    }
  }
  EXPECT_TRUE(Messages().empty());
}

std::vector<DescribedPicture> Pictures(int count) {
  std::vector<DescribedPicture> pictures;
  for (int i = 0; i < count; ++i) {
    PictureOutcome prepared =
        PreparePicture(test::BlackPng(400 + 100 * i, 300), "снимок.png", kTelegramPictureLimits);
    EXPECT_TRUE(prepared.picture) << prepared.notice;
    if (prepared.picture) pictures.push_back({*prepared.picture, "снимок"});
  }
  return pictures;
}

TEST_F(TelegramNetwork, APhotoCarriesAMessageThatFitsAsItsCaption) {
  Connect("@quillbay_news");
  const TelegramPost post =
      BuildTelegramPost({"https://blog.example/дом", "Дом & сад", "Снимки с дачи", "дача"});
  ASSERT_TRUE(GoesAsCaption(post));
  const std::vector<DescribedPicture> pictures = Pictures(1);
  const TelegramPhotosResult sent = PublishTelegramPhotos(
      http, keyring, api, "@quillbay_news", post, pictures, std::chrono::system_clock::now());
  EXPECT_EQ(sent.textMessageId, 0);
  EXPECT_EQ(sent.link, "https://t.me/quillbay_news/" + std::to_string(sent.photoMessageId));
  const json messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["text"], post.html);
  EXPECT_EQ(messages[0]["parse_mode"], "HTML");
  EXPECT_EQ(messages[0]["photos"], json::array({pictures[0].picture.bytes.size()}));
  EXPECT_EQ(Requests("sendMessage"), 0);

  // An album of three: the caption with the first photo.
  PublishTelegramPhotos(http, keyring, api, "@quillbay_news", post, Pictures(3),
                        std::chrono::system_clock::now());
  const json album = Messages();
  ASSERT_EQ(album.size(), 4u);
  EXPECT_EQ(album[1]["text"], post.html);
  EXPECT_EQ(album[2]["text"], nullptr);
  EXPECT_EQ(album[3]["text"], nullptr);
  EXPECT_EQ(Requests("sendMediaGroup"), 1);
}

TEST_F(TelegramNetwork, AMessageTooLongForACaptionGoesAfterThePhoto) {
  Connect("@quillbay_news");
  std::string description;
  while (description.size() < 2500) description += "Длинное описание записи о поездке. ";
  const TelegramPost post =
      BuildTelegramPost({"https://blog.example/", "Заголовок", description, ""});
  ASSERT_TRUE(post.Fits());
  ASSERT_FALSE(GoesAsCaption(post)) << post.length;
  const TelegramPhotosResult sent = PublishTelegramPhotos(
      http, keyring, api, "@quillbay_news", post, Pictures(1), std::chrono::system_clock::now());
  const json messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["text"], nullptr) << "the photo went with a caption";
  EXPECT_EQ(messages[0]["photos"].size(), 1u);
  EXPECT_EQ(messages[1]["text"], post.html);
  EXPECT_EQ(messages[1]["message_id"], sent.textMessageId);
  EXPECT_EQ(messages[0]["message_id"], sent.photoMessageId);
}

}  // namespace
}  // namespace quillbay
