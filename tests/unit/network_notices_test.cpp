// Every failure of Mastodon and Telegram has a notice of its own that names
// the network; the keyring's notices name the network whose secret was not
// kept.
#include "publishing/network_notices.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "networks/bluesky/bluesky_notices.h"
#include "networks/mastodon/mastodon_notices.h"
#include "networks/telegram/telegram_notices.h"

namespace quillbay {
namespace {

TEST(NetworkNotices, EachFailureHasANoticeOfItsOwnNamingItsNetwork) {
  using M = MastodonError::Kind;
  std::set<std::string> mastodon;
  for (const M kind :
       {M::kBadServer, M::kNotConnected, M::kSignInRefused, M::kSignInNeeded, M::kTooLong,
        M::kRejected, M::kRateLimited, M::kServerFailed, M::kNetwork, M::kBadAnswer}) {
    const std::string notice = MastodonNotice(MastodonError(kind, "reason"));
    EXPECT_NE(notice.find("Mastodon"), std::string::npos) << notice;
    mastodon.insert(notice);
  }
  EXPECT_EQ(mastodon.size(), 10u);

  using T = TelegramError::Kind;
  std::set<std::string> telegram;
  for (const T kind :
       {T::kWrongToken, T::kBadChannel, T::kChatNotFound, T::kNotAdmin, T::kCheckRefused,
        T::kNotConnected, T::kTooLong, T::kRejected, T::kRateLimited, T::kServerFailed, T::kNetwork,
        T::kMayHaveGoneOut, T::kBadAnswer}) {
    const std::string notice = TelegramNotice(TelegramError(kind, "reason"), "@channel_name");
    EXPECT_NE(notice.find("Telegram"), std::string::npos) << notice;
    telegram.insert(notice);
  }
  EXPECT_EQ(telegram.size(), 13u);

  const SecretStoreUnavailable locked(SecretStoreUnavailable::Why::kLocked, "locked");
  EXPECT_NE(KeyringNotice(locked, "учётная запись Mastodon не сохранена")
                .find("заблокирована, учётная запись Mastodon не сохранена. Разблокируйте"),
            std::string::npos);
  EXPECT_EQ(KeyringNotice(locked), KeyringNotice(locked, "учётная запись Bluesky не сохранена"));
  const SecretStoreUnavailable silent(SecretStoreUnavailable::Why::kNoAnswer, "no answer");
  EXPECT_EQ(KeyringNotice(silent, "пароль остался в ней"),
            "Связка ключей рабочего стола не отвечает, пароль остался в ней. Попробуйте ещё раз "
            "через минуту; страница «поделиться» работает как прежде");
}

// A moment of 16.12.2026 in local time.
std::chrono::system_clock::time_point LocalMoment(int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 16;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(NetworkNotices, TheTimeToTryAfterIsNeverBeforeTheWaitEnds) {
  using std::chrono::milliseconds;
  struct Case {
    std::chrono::system_clock::time_point at;
    const char* shown;
  };
  const Case cases[] = {
      {LocalMoment(0, 17, 44), "00:18"},
      {LocalMoment(0, 17, 0), "00:17"},
      {LocalMoment(0, 17, 0) + milliseconds(1), "00:18"},
      {LocalMoment(0, 17, 59), "00:18"},
      {LocalMoment(14, 59, 1), "15:00"},
      {LocalMoment(23, 59, 30), "00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalClockTime(c.at), c.shown);
    // What each network's rate limit says, through the same clock time.
    const std::string shown = std::string("после ") + c.shown;
    EXPECT_NE(BlueskyNotice(BlueskyError(BlueskyError::Kind::kRateLimited, "", c.at)).find(shown),
              std::string::npos);
    EXPECT_NE(
        MastodonNotice(MastodonError(MastodonError::Kind::kRateLimited, "", c.at)).find(shown),
        std::string::npos);
    EXPECT_NE(TelegramNotice(TelegramError(TelegramError::Kind::kRateLimited, "", c.at), "@a_b_c")
                  .find(shown),
              std::string::npos);
  }
}

}  // namespace
}  // namespace quillbay
