// The record key a post goes under after a lost answer or a restart, and
// the notices that name Bluesky and what to do.
#include "networks/bluesky/bluesky_notices.h"

#include <gtest/gtest.h>

#include <ctime>
#include <iterator>
#include <set>

#include "networks/bluesky/record_key.h"
#include "support/test_environment.h"

namespace quillbay {
namespace {

TEST(BlueskyNotices, APostLeftSendingGoesUnderItsKeptKeyAndIsAskedAboutFirst) {
  auto history = PostHistory::Open(test::MakeTempDir("notices") + "/history.sqlite", nullptr);
  ASSERT_TRUE(history);
  const std::string url = "https://blog.example/a";
  const auto post = history->AddPost({url, "t", "", ""}, 1);

  const PostKey fresh = KeyForPost(*history, url, "bluesky");
  EXPECT_FALSE(fresh.mayExist);
  EXPECT_TRUE(IsRecordKey(fresh.recordKey));

  history->Record(post, {"bluesky", OutcomeState::kSending, "", 2, fresh.recordKey, ""});
  const PostKey resumed = KeyForPost(*history, url, "bluesky");
  EXPECT_TRUE(resumed.mayExist);
  EXPECT_EQ(resumed.recordKey, fresh.recordKey);
  EXPECT_FALSE(KeyForPost(*history, url, "mastodon").mayExist);
  EXPECT_FALSE(KeyForPost(*history, "https://other.example/", "bluesky").mayExist);

  history->Record(post, {"bluesky", OutcomeState::kFailed, "429", 3, fresh.recordKey, ""});
  const PostKey after = KeyForPost(*history, url, "bluesky");
  EXPECT_FALSE(after.mayExist);
  EXPECT_NE(after.recordKey, fresh.recordKey);
}

TEST(BlueskyNotices, EachFailureHasItsOwnNoticeNamingBluesky) {
  using Kind = BlueskyError::Kind;
  const Kind kinds[] = {Kind::kWrongPassword, Kind::kPasswordRevoked, Kind::kNotConnected,
                        Kind::kTooLong,       Kind::kRateLimited,     Kind::kServerFailed,
                        Kind::kNetwork,       Kind::kBadAnswer,       Kind::kSessionEnded,
                        Kind::kRejected};
  std::set<std::string> seen;
  for (const Kind kind : kinds) {
    const std::string notice = BlueskyNotice(BlueskyError(kind, "InvalidRequest: x"));
    EXPECT_NE(notice.find("Bluesky"), std::string::npos) << notice;
    seen.insert(notice);
  }
  EXPECT_EQ(seen.size(), std::size(kinds));
  EXPECT_NE(
      BlueskyNotice(BlueskyError(Kind::kRejected, "InvalidRequest: x")).find("InvalidRequest: x"),
      std::string::npos);

  // 14:05 local time.
  std::tm local{};
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 16;
  local.tm_hour = 14;
  local.tm_min = 5;
  local.tm_isdst = -1;
  const auto at = std::chrono::system_clock::from_time_t(std::mktime(&local));
  const std::string limited = BlueskyNotice(BlueskyError(Kind::kRateLimited, "x", at));
  EXPECT_NE(limited.find("после 14:05"), std::string::npos) << limited;

  const std::string locked =
      KeyringNotice(SecretStoreUnavailable(SecretStoreUnavailable::Why::kLocked, ""));
  const std::string missing =
      KeyringNotice(SecretStoreUnavailable(SecretStoreUnavailable::Why::kNoService, ""));
  EXPECT_NE(locked, missing);
  EXPECT_NE(locked.find("Bluesky"), std::string::npos);
  EXPECT_NE(missing.find("Bluesky"), std::string::npos);
}

TEST(BlueskyNotices, TheAccountsPageSendsAWrongPasswordToItsOwnFields) {
  using Kind = BlueskyError::Kind;
  const BlueskyError wrong(Kind::kWrongPassword, "AuthenticationRequired: Invalid identifier");
  const std::string onThePage = BlueskyConnectNotice(wrong);
  EXPECT_NE(onThePage.find("в полях выше"), std::string::npos) << onThePage;
  EXPECT_EQ(onThePage.find("«учётные записи»"), std::string::npos) << onThePage;
  // The preview has no such fields: it still names the window.
  EXPECT_NE(BlueskyNotice(wrong).find("«учётные записи»"), std::string::npos);
  // Every other failure reads on the page as anywhere.
  for (const Kind kind : {Kind::kRateLimited, Kind::kNetwork, Kind::kRejected, Kind::kBadAnswer})
    EXPECT_EQ(BlueskyConnectNotice(BlueskyError(kind, "x")),
              BlueskyNotice(BlueskyError(kind, "x")));
}

TEST(BlueskyNotices, APostFoundAfterARestartSaysTheAttemptWasInterruptedNotThatAnAnswerWasLost) {
  const std::string link = "https://bsky.app/profile/anna.test/post/3kabc";
  struct Case {
    bool found, resumed, thumbnail;
    std::string said;
  };
  const Case cases[] = {
      {false, false, false, "Опубликовано: " + link},
      {false, false, true, "Опубликовано (карточка с картинкой): " + link},
      {true, false, false,
       "Опубликовано (ответ сервера потерялся, пост найден в Bluesky): " + link},
      {true, true, true,
       "Опубликовано (прошлая отправка прервалась до ответа сервера, пост найден в Bluesky): " +
           link},
      // Asked first and not found: it went now, as any post.
      {false, true, false, "Опубликовано: " + link},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlueskyPublishedNotice(link, c.found, c.resumed, c.thumbnail), c.said);
  EXPECT_EQ(BlueskySendingNotice(true).find("потерял"), std::string::npos);
  EXPECT_NE(BlueskySendingNotice(true).find("прервалась"), std::string::npos);
}

}  // namespace
}  // namespace quillbay
