// The end of a window test program while its keyring does not answer: the
// test's own gnome-keyring-daemon stopped (SIGSTOP), "опубликовать" pressed
// for a connected Telegram channel so that the worker waits in the keyring
// for the bot's token, then the window closed. The program's end is timed
// from outside (support/ends_within.sh): it gives the keyring call up
// instead of waiting for the daemon.
#include <gtest/gtest.h>
#include <wx/button.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "network/network_support.h"
#include "network/stopped_keyring.h"
#include "posting/post_preview_ui.h"
#include "posting/telegram_publishing_ui.h"
#include "publishing/secret_store.h"
#include "publishing/telegram_channel.h"
#include "support/main_window_fixture.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

constexpr const char* kToken = "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789ab";
constexpr const char* kChannel = "@quillbay_news";

class KeyringStoppedAtTheEnd : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    telegramApi_ = server_.BaseUrl();
    secrets_ = std::make_shared<KeyringSecretStore>();
  }

  int Requests(const std::string& method) const {
    return ControlJson(server_, "/_control/requests").value(method, 0);
  }

  FixtureServer server_{"telegram_server.py", {kToken}};
};

TEST_F(KeyringStoppedAtTheEnd, TheWindowClosedWhileTheKeyringIsAskedLetsTheProgramEnd) {
  CurlExchanger http;
  ConnectTelegramChannel(http, *secrets_, server_.BaseUrl(), kToken, kChannel);
  ASSERT_TRUE(telegramChannels_->Save(kChannel));
  StoreName("Анна");
  Start();
  TelegramPublishing& telegram = window_->Telegram();
  SetTexts("https://blog.example/a", "Заголовок", "Описание", "");
  ClickInColumn(window_->ServiceButton("telegram"));
  ASSERT_TRUE(PumpUntil([&] { return telegram.Preview() && telegram.Preview()->IsShown(); }));
  ASSERT_TRUE(PumpUntil([&] { return telegram.Preview()->PublishButton()->IsEnabled(); }));

  // Not continued by this test: with_keyring.sh continues and ends the
  // daemon once the program has ended, however it ended.
  ASSERT_TRUE(StopKeyringDaemon());
  Click(telegram.Preview()->PublishButton());
  ASSERT_TRUE(telegram.Sending()) << "the press arrived";
  ASSERT_TRUE(PumpUntil([&] { return KeyringCallsUnderWay() == 1; }))
      << "the worker asks the keyring for the token";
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
