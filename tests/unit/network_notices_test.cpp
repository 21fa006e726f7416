// Every failure of Mastodon and Telegram has a notice of its own that names
// the network; the keyring's notices name the network whose secret was not
// kept.
#include "publishing/network_notices.h"

#include <gtest/gtest.h>

#include <set>

#include "publishing/bluesky_notices.h"
#include "publishing/mastodon_notices.h"
#include "publishing/telegram_notices.h"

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
  for (const T kind : {T::kWrongToken, T::kBadChannel, T::kChatNotFound, T::kNotAdmin,
                       T::kNotConnected, T::kTooLong, T::kRejected, T::kRateLimited,
                       T::kServerFailed, T::kNetwork, T::kMayHaveGoneOut, T::kBadAnswer}) {
    const std::string notice = TelegramNotice(TelegramError(kind, "reason"), "@channel_name");
    EXPECT_NE(notice.find("Telegram"), std::string::npos) << notice;
    telegram.insert(notice);
  }
  EXPECT_EQ(telegram.size(), 12u);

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

}  // namespace
}  // namespace quillbay
