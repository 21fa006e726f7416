#pragma once
// The window against the real PDS with the history where the headless
// sender finds it too, a Bluesky account connected in the keyring of the
// test's own D-Bus session, and a wall clock the test can put forward.
#include <gtest/gtest.h>
#include <wx/button.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <mutex>
#include <vector>

#include "browser/website_data.h"
#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_network.h"
#include "pds_support.h"
#include "publishing/post_history.h"
#include "publishing/scheduled_posts.h"
#include "support/main_window_fixture.h"
#include "window/due_sending_ui.h"

namespace quillbay::test {

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// systemctl as a user manager that takes every command: the calls are
// written down, none is run.
class RecordedCommands : public CommandRunner {
 public:
  CommandResult Run(const std::vector<std::string>& argv) override {
    const std::lock_guard lock(mutex_);
    std::string call;
    for (const std::string& arg : argv) call += (call.empty() ? "" : " ") + arg;
    calls_.push_back(call);
    return {true, 0, ""};
  }
  std::vector<std::string> Calls() {
    const std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

class ScheduledWindowFixture : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    secrets_ = keyring_;
    // Where the headless sender finds it too.
    const WebsiteDataPlaces places = PrepareWebsiteDataPlaces();
    ASSERT_FALSE(places.dataFolder.empty());
    historyFile_ = places.dataFolder + "/history.sqlite";
    std::string setAside;
    history_ = PostHistory::Open(historyFile_, &setAside);
    ASSERT_TRUE(history_);
    scheduled_ = std::make_unique<ScheduledPosts>(*history_);
    // The wall clock, put forward by `ahead_` to play a sleep.
    unitCommands_ = commands_;
    wallClock_ = [this] { return static_cast<std::int64_t>(std::time(nullptr)) + ahead_.load(); };
    account_ = MakeAccount("duewin");
    CurlExchanger http;
    ConnectBlueskyAccount(http, *keyring_, PdsAddress(), account_.handle, account_.appPassword);
  }

  void TearDown() override {
    MainWindowFixture::TearDown();
    scheduled_.reset();
    history_.reset();
  }

  void StartWindow() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(window_->StartedUp());
  }

  // As the window's "опубликовать в…" keeps a post: in the history, then
  // the history's change told.
  std::int64_t Schedule(const std::string& title, std::int64_t due,
                        LateSending late = LateSending::kAsk) {
    const PostTexts texts{PdsAddress() + "/article/" + std::to_string(++made_), title,
                          "Описание поста", "расписание"};
    const auto id = scheduled_->Schedule(bluesky_, {PdsAddress(), account_.handle}, texts, {}, due,
                                         late, Now());
    window_->DueSending().ScheduleChanged();
    return id;
  }

  std::int64_t Now() const { return wallClock_(); }
  ScheduledState State(std::int64_t id) const { return scheduled_->Get(id)->state; }
  std::size_t Posts() const { return ListPosts(account_.did).size(); }

  std::shared_ptr<KeyringSecretStore> keyring_ = std::make_shared<KeyringSecretStore>();
  std::unique_ptr<PostHistory> history_;
  std::unique_ptr<ScheduledPosts> scheduled_;
  std::atomic<std::int64_t> ahead_{0};
  std::shared_ptr<RecordedCommands> commands_ = std::make_shared<RecordedCommands>();
  const std::string timerFile_ = UserUnitFolder() + "/" + kTimerUnitName;
  PdsAccount account_;
  int made_ = 0;
  const BlueskyNetwork bluesky_;
};

}  // namespace quillbay::test
