// The window while its keyring does not answer: the test's own
// gnome-keyring-daemon stopped (SIGSTOP), "опубликовать отмеченные" pressed for a
// connected Telegram channel so that the worker waits in the keyring for the
// bot's token. The press is told once the store's limit has passed; and with
// the window closed meanwhile, the program's end, timed from outside
// (support/ends_within.sh), gives the keyring call up instead of waiting for
// the daemon.
#include <gtest/gtest.h>
#include <wx/button.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "network/network_support.h"
#include "network/stopped_keyring.h"
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_publishing_ui.h"
#include "posting/post_row_ui.h"
#include "publishing/secret_store.h"
#include "support/main_window_fixture.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

constexpr const char* kToken = "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789ab";
constexpr const char* kChannel = "@quillbay_news";

class KeyringStopped : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    telegramApi_ = server_.BaseUrl();
  }

  // The channel connected, the window up with a post typed and its Telegram
  // row ready to publish.
  void PreviewReady() {
    CurlExchanger http;
    ConnectTelegramChannel(http, *secrets_, server_.BaseUrl(), kToken, kChannel);
    ASSERT_TRUE(telegramChannels_->Save(kChannel));
    StoreName("Анна");
    Start();
    SetTexts("https://blog.example/a", "Заголовок", "Описание", "");
    ClickInColumn(window_->ServiceButton("telegram"));
    ASSERT_TRUE(PumpUntil([&] { return Row() && Row()->IsShown() && PublishingShown(); }));
    ASSERT_TRUE(PumpUntil([&] { return Telegram().CanPublish(); }));
  }

  // "опубликовать отмеченные" pressed, with the worker then asking the keyring.
  void Publish() {
    PressPublishTicked();
    ASSERT_TRUE(Telegram().Sending()) << "the press arrived";
    ASSERT_TRUE(PumpUntil([&] { return KeyringCallsUnderWay() == 1; }))
        << "the worker asks the keyring for the token";
  }

  TelegramPublishing& Telegram() const { return window_->Network<TelegramPublishing>(); }
  PostRow* Row() const { return Telegram().Row(); }
  int Requests(const std::string& method) const {
    return ControlJson(server_, "/_control/requests").value(method, 0);
  }

  FixtureServer server_{"telegram_server.py", {kToken}};
};

TEST_F(KeyringStopped, APressWhileTheKeyringDoesNotAnswerIsToldOnceItsLimitHasPassed) {
  secrets_ = std::make_shared<KeyringSecretStore>(std::chrono::milliseconds(700));
  ASSERT_NO_FATAL_FAILURE(PreviewReady());
  const StoppedKeyring stopped;
  ASSERT_NO_FATAL_FAILURE(Publish());
  ASSERT_TRUE(PumpUntil([&] { return !Telegram().Sending(); }, 5000));
  EXPECT_EQ(Row()->NoticeText(),
            "Связка ключей рабочего стола не отвечает, ключ бота Telegram не прочитан. Попробуйте "
            "ещё раз через минуту; страница «поделиться» работает как прежде.");
  EXPECT_EQ(Requests("sendMessage"), 0) << "nothing is sent without the token";
  EXPECT_TRUE(Telegram().CanPublish()) << "the press can be made again";
}

// Run by itself through support/ends_within.sh, which times the program's
// end after the window was closed.
class KeyringStoppedAtTheEnd : public KeyringStopped {};

TEST_F(KeyringStoppedAtTheEnd, TheWindowClosedWhileTheKeyringIsAskedLetsTheProgramEnd) {
  secrets_ = std::make_shared<KeyringSecretStore>();
  ASSERT_NO_FATAL_FAILURE(PreviewReady());
  // Not continued by this test: with_keyring.sh continues and ends the
  // daemon once the program has ended, however it ended.
  ASSERT_TRUE(StopKeyringDaemon());
  ASSERT_NO_FATAL_FAILURE(Publish());
  EXPECT_EQ(Requests("sendMessage"), 0) << "nothing is sent without the token";

  WatchForDestruction();
  window_->Close(true);
  ASSERT_TRUE(PumpUntil([&] { return windowDestroyed_; })) << "the window closed";
  window_ = nullptr;
  EXPECT_EQ(KeyringCallsUnderWay(), 1u) << "the keyring still has not answered";
  if (const char* mark = std::getenv("QB_CLOSED_AT")) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::ofstream(mark) << std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  }
}

}  // namespace
}  // namespace quillbay::test
