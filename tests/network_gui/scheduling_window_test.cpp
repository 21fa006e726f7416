// "опубликовать в…" in the publishing window: a Bluesky row scheduled for a
// time lands in the history with that time and its key, and the headless
// sender's timer (under a configuration folder of the test's own, with a
// systemctl of the test's own first on PATH) is written for it; a Mastodon
// row scheduled ten minutes ahead is kept by the tests' own strict server
// with that scheduled_at; a time that has passed is refused and schedules
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "network/network_support.h"
#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_publishing_ui.h"
#include "networks/mastodon/mastodon_account.h"
#include "networks/mastodon/mastodon_account_panel_ui.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/mastodon/mastodon_scheduled.h"
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_publishing_ui.h"
#include "posting/journal_window_ui.h"
#include "posting/post_row_ui.h"
#include "posting/publishing_window_ui.h"
#include "posting/row_pictures_ui.h"
#include "posting/scheduled_list_ui.h"
#include "publishing/schedule_times.h"
#include "publishing/scheduled_posts.h"
#include "sending/user_timer.h"
#include "support/main_window_fixture.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;

// Pictures for the documentation, by hand: QB_SCHEDULING_SCREENSHOTS=<folder>.
const char* ShotsFolder() { return std::getenv("QB_SCHEDULING_SCREENSHOTS"); }

std::string Text(const wxWindow* control) { return control->GetLabel().utf8_string(); }

std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

class SchedulingWindowTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    mastodon_ = std::make_unique<FixtureServer>("mastodon_server.py");
    WebKitBrowserHost::UseHttpProxyForAllViews(mastodon_->BaseUrl());
    secrets_ = keyring_;
    telegramApi_ = telegram_.BaseUrl();
    // The timer's files and systemctl are the test's own: no user manager
    // of this machine is asked.
    config_ = MakeTempDir("config");
    bin_ = MakeTempDir("bin");
    keptPath_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) keptConfig_ = config;
    {
      std::ofstream fake(bin_ + "/systemctl");
      fake << "#!/bin/sh\necho \"$@\" >> '" << bin_ << "/calls'\nexit 0\n";
    }
    chmod((bin_ + "/systemctl").c_str(), 0755);
    setenv("PATH", (bin_ + ":" + keptPath_).c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    // systemctl is run as the program runs it, and finds the fake first.
    unitCommands_ = std::make_shared<SpawnedCommands>();
  }

  void TearDown() override {
    MainWindowFixture::TearDown();
    setenv("PATH", keptPath_.c_str(), 1);
    if (keptConfig_)
      setenv("XDG_CONFIG_HOME", keptConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    keyring_->Remove(kTelegramServiceId, kChannel);
    keyring_->Remove(kMastodonAppServiceId, mastodon_->BaseUrl());
    DisconnectMastodonAccount(*keyring_, mastodon_->BaseUrl(), MastodonName());
  }

  fs::path TimerFile() const { return fs::path(config_) / "systemd/user" / kTimerUnitName; }
  std::string Calls() const { return Slurp(bin_ + "/calls"); }

  // Bluesky's account kept from an earlier run: its row needs no server to
  // be scheduled.
  void StartWithBluesky() {
    ASSERT_TRUE(accounts_->Save(KeptAccount{"alice.test", "https://pds.example"}));
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
    SetTexts(kUrl, "Заголовок записи", "Описание записи", "кот");
  }

  void SignInToMastodon() {
    Mastodon().ShowAccountsDialog();
    MastodonAccountPanel* panel = Mastodon().AccountsPanel();
    ASSERT_TRUE(PumpUntil([&] { return panel && panel->IsShownOnScreen(); }));
    panel->ServerField()->SetValue(wxString::FromUTF8(mastodon_->BaseUrl()));
    Click(panel->SignInButton());
    ASSERT_TRUE(PumpUntil(
        [&] {
          return window_->Browser().CurrentUri().rfind(mastodon_->BaseUrl() + "/oauth/authorize?",
                                                       0) == 0 &&
                 !window_->Browser().IsLoading() && WaitForPageText("Authorization required");
        },
        20000));
    ASSERT_EQ(Script("document.getElementById('username').value = 'alice';"
                     "document.getElementById('password').value = 'correct horse';"
                     "document.getElementById('authorize').click(); return 'pressed';"),
              "pressed");
    ASSERT_TRUE(PumpUntil([&] { return !Mastodon().SigningIn(); }, 30000));
    ASSERT_EQ(panel->StatusText().rfind("Вход выполнен", 0), 0u) << panel->StatusText();
    wxGetTopLevelParent(panel)->Hide();
  }

  void OpenPublishing(const std::function<bool()>& ready) {
    Click(window_->Controls().publishButton);
    ASSERT_TRUE(
        PumpUntil([&] { return window_->Publishing() && window_->Publishing()->IsShown(); }));
    ASSERT_TRUE(PumpUntil(ready, 20000));
  }

  std::vector<ScheduledPost> Pending() const {
    std::string setAside;
    const auto history = PostHistory::Open(historyFile_, &setAside);
    return history ? ScheduledPosts(*history).Pending() : std::vector<ScheduledPost>{};
  }

  std::optional<ServiceOutcome> Latest(const std::string& service) const {
    std::string setAside;
    const auto history = PostHistory::Open(historyFile_, &setAside);
    if (!history) return std::nullopt;
    const auto latest = history->LatestForAddress(kUrl);
    const auto it = latest.find(service);
    if (it == latest.end()) return std::nullopt;
    return it->second;
  }
  int Messages() const {
    return static_cast<int>(ControlJson(telegram_, "/_control/messages").size());
  }
  TelegramPublishing& Telegram() const { return window_->Network<TelegramPublishing>(); }

  std::string MastodonName() const {
    return "alice@127.0.0.1:" + std::to_string(mastodon_->port());
  }
  MastodonPublishing& Mastodon() const { return window_->Network<MastodonPublishing>(); }
  BlueskyPublishing& Bluesky() const { return window_->Network<BlueskyPublishing>(); }
  PublishingWindow& Window() const { return *window_->Publishing(); }

  // "журнал" opened, its "запланированные" listed with `count` posts.
  ScheduledList& JournalScheduled(std::size_t count) {
    window_->ShowJournal();
    ScheduledList* list = window_->Journal()->Scheduled();
    EXPECT_TRUE(list);
    EXPECT_TRUE(PumpUntil([&] { return list->Listed() && list->Entries().size() == count; }, 20000))
        << list->StatusText();
    return *list;
  }

  static constexpr const char* kToken = "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789ab";
  static constexpr const char* kChannel = "@quillbay_news";
  const std::string kUrl = "http://blog.example/2024/later";
  FixtureServer telegram_{"telegram_server.py", {kToken}};
  std::unique_ptr<FixtureServer> mastodon_;
  std::shared_ptr<KeyringSecretStore> keyring_ = std::make_shared<KeyringSecretStore>();
  std::string config_;
  std::string bin_;
  std::string keptPath_;
  std::optional<std::string> keptConfig_;
};

TEST_F(SchedulingWindowTest, ABlueskyRowLandsInTheHistoryAtItsTimeAndTheTimerIsWrittenForIt) {
  ASSERT_NO_FATAL_FAILURE(StartWithBluesky());
  ASSERT_NO_FATAL_FAILURE(OpenPublishing([&] { return Bluesky().CanPublish(); }));
  EXPECT_EQ(Text(Window().ScheduleButton()), "опубликовать в…");
  // The desktop's zone said beside the pickers (the tests run in UTC).
  EXPECT_EQ(Text(Window().ScheduleZone()).rfind("время: ", 0), 0u) << Text(Window().ScheduleZone());
  EXPECT_EQ(Window().LateChoice()->GetStringSelection().utf8_string(), "спросить");
  // The text written in the row is what the post kept for later will say.
  const std::string written = "Свой текст к сроку " + std::string(kUrl);
  ASSERT_TRUE(Bluesky().Row()->Text()->IsEditable());
  Bluesky().Row()->Text()->SetValue(wxString::FromUTF8(written));

  const std::int64_t due = (Now() / 60 + 90) * 60;
  Window().ChooseTime(due);
  ASSERT_EQ(Window().ChosenTime(), due);
  Window().LateChoice()->SetSelection(0);  // "отправить при первой возможности"
  Click(Window().ScheduleButton());

  ASSERT_TRUE(PumpUntil([&] { return Bluesky().Row()->State() == RowState::kScheduled; }))
      << Bluesky().Row()->NoticeText();
  EXPECT_EQ(Text(Bluesky().Row()->StateLine()), "запланировано на " + DesktopTimeText(due));
  EXPECT_FALSE(Bluesky().CanPublish()) << "the row does not send it a second time";
  const std::vector<ScheduledPost> pending = Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].service, kBlueskyServiceId);
  EXPECT_EQ(pending[0].due, due);
  EXPECT_EQ(pending[0].late, LateSending::kSendAnyway);
  EXPECT_EQ(pending[0].state, ScheduledState::kScheduled);
  EXPECT_EQ(pending[0].texts.url, kUrl);
  EXPECT_EQ(pending[0].edits, (std::map<std::string, std::string>{{kBlueskyServiceId, written}}));
  EXPECT_EQ(pending[0].account.name, "alice.test");
  EXPECT_FALSE(pending[0].key.empty());

  // The timer, written off the GUI thread, names the post's time in UTC.
  ASSERT_TRUE(PumpUntil([&] {
    return Slurp(TimerFile()).find("\nOnCalendar=" + CalendarTime(due) + "\n") !=
               std::string::npos &&
           Calls().find("--user enable --now quillbay-send-due.timer\n") != std::string::npos;
  })) << Slurp(TimerFile())
      << Calls();
  EXPECT_TRUE(Window().SchedulingText().empty()) << Window().SchedulingText();
}

// A post kept for later holds its texts only: one with the post's picture
// chosen is refused, said so, and nothing is kept, rather than going later
// without its picture.
TEST_F(SchedulingWindowTest, ARowWithAPictureIsNotKeptForLaterAndSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(StartWithBluesky());
  ASSERT_NO_FATAL_FAILURE(OpenPublishing([&] { return Bluesky().CanPublish(); }));
  RowPicturesPanel* pictures = Bluesky().Row()->Pictures();
  ASSERT_NE(pictures, nullptr);
  wxChoice* source = pictures->Source();
  source->SetSelection(1);  // "картинка записи"
  wxCommandEvent chosen(wxEVT_CHOICE, source->GetId());
  chosen.SetEventObject(source);
  chosen.SetInt(1);
  source->ProcessWindowEvent(chosen);
  Window().ChooseTime((Now() / 60 + 90) * 60);
  Click(Window().ScheduleButton());
  ASSERT_TRUE(PumpUntil([&] {
    return Bluesky().Row()->NoticeText() == kNotKeptWithPicturesNotice;
  })) << Bluesky().Row()->NoticeText();
  EXPECT_NE(Bluesky().Row()->State(), RowState::kScheduled);
  EXPECT_TRUE(Pending().empty());
  EXPECT_TRUE(Bluesky().CanPublish()) << "it can still go now";
}

TEST_F(SchedulingWindowTest, ATimeThatHasPassedIsRefusedAndNothingIsScheduled) {
  ASSERT_NO_FATAL_FAILURE(StartWithBluesky());
  ASSERT_NO_FATAL_FAILURE(OpenPublishing([&] { return Bluesky().CanPublish(); }));
  Window().ChooseTime((Now() / 60 - 5) * 60);
  Click(Window().ScheduleButton());
  // The press arrived: the refusal is said.
  ASSERT_TRUE(PumpUntil([&] { return Window().SchedulingNotice()->IsShown(); }));
  EXPECT_EQ(Window().SchedulingText(), kPastTimeNotice);
  EXPECT_EQ(Bluesky().Row()->State(), RowState::kReady);
  EXPECT_TRUE(Bluesky().CanPublish());
  EXPECT_TRUE(Pending().empty());
  EXPECT_FALSE(fs::exists(TimerFile()));
  EXPECT_FALSE(fs::exists(bin_ + "/calls"));

  // The row's own button, with a time ahead, schedules that row alone.
  const std::int64_t due = (Now() / 60 + 30) * 60;
  Window().ChooseTime(due);
  Click(Bluesky().Row()->ScheduleButton());
  ASSERT_TRUE(PumpUntil([&] { return Bluesky().Row()->State() == RowState::kScheduled; }));
  EXPECT_FALSE(Window().SchedulingNotice()->IsShown());
  ASSERT_EQ(Pending().size(), 1u);
  EXPECT_EQ(Pending()[0].due, due);
  EXPECT_EQ(Pending()[0].late, LateSending::kAsk);
}

TEST_F(SchedulingWindowTest, AMastodonRowTenMinutesAheadIsKeptByTheServerAtThatTime) {
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  ASSERT_NO_FATAL_FAILURE(SignInToMastodon());
  SetTexts(kUrl, "Заголовок записи", "Описание записи", "кот");
  ASSERT_NO_FATAL_FAILURE(OpenPublishing([&] { return Mastodon().CanPublish(); }));

  const std::int64_t due = (Now() / 60 + 10) * 60 + 60;
  Window().ChooseTime(due);
  Click(Window().ScheduleButton());
  ASSERT_TRUE(
      PumpUntil([&] { return ControlJson(*mastodon_, "/_control/scheduled").size() == 1; }, 20000))
      << Mastodon().Row()->NoticeText();
  const nlohmann::json kept = ControlJson(*mastodon_, "/_control/scheduled")[0];
  EXPECT_EQ(kept.value("scheduled_at", ""),
            MastodonIsoTime(std::chrono::system_clock::from_time_t(static_cast<time_t>(due))));
  EXPECT_NE(kept["params"].value("text", "").find(kUrl), std::string::npos) << kept.dump();
  EXPECT_EQ(ControlJson(*mastodon_, "/_control/statuses").size(), 0u) << "nothing published now";
  ASSERT_TRUE(PumpUntil([&] { return Mastodon().Row()->State() == RowState::kScheduled; }));
  EXPECT_EQ(Text(Mastodon().Row()->StateLine()),
            "запланировано на " + DesktopTimeText(due) + " (хранит сервер)");
  // The server keeps it: nothing for the program's sender.
  EXPECT_TRUE(Pending().empty());

  if (ShotsFolder())
    SaveShot(window_->Publishing(), std::string(ShotsFolder()) + "/scheduling.png");

  // The journal lists it from the server, which alone knows of it.
  ScheduledList& list = JournalScheduled(1);
  ASSERT_EQ(list.Entries().size(), 1u);
  EXPECT_TRUE(list.Entries()[0].serverKeeps);
  EXPECT_EQ(list.Entries()[0].service, kMastodonServiceId);
  EXPECT_EQ(list.Entries()[0].due, due);
  EXPECT_EQ(list.Entries()[0].serverId, kept.value("id", ""));
  EXPECT_EQ(list.List()->GetItemText(0, 3).utf8_string(), "на сервере Mastodon");
  list.Select(0);
  EXPECT_FALSE(list.SendNowButton()->IsEnabled()) << "the server publishes it itself";

  // "изменить время": the server's scheduled_at moves.
  const std::int64_t later = due + 3600;
  list.ChooseTime(later);
  Click(list.MoveButton());
  const std::string laterIso =
      MastodonIsoTime(std::chrono::system_clock::from_time_t(static_cast<time_t>(later)));
  ASSERT_TRUE(PumpUntil([&] {
    const nlohmann::json now = ControlJson(*mastodon_, "/_control/scheduled");
    return now.size() == 1 && now[0].value("scheduled_at", "") == laterIso;
  })) << list.StatusText();
  ASSERT_TRUE(PumpUntil([&] {
    return list.Listed() && list.Entries().size() == 1 && list.Entries()[0].due == later;
  }));

  // "отменить": gone from the server, and from the list.
  list.Select(0);
  Click(list.CancelButton());
  ASSERT_TRUE(PumpUntil([&] { return ControlJson(*mastodon_, "/_control/scheduled").empty(); }))
      << list.StatusText();
  EXPECT_TRUE(PumpUntil([&] { return list.Listed() && list.Entries().empty(); }));
  EXPECT_EQ(ControlJson(*mastodon_, "/_control/statuses").size(), 0u);
}

// Answers lost on the way: the server may have scheduled the status, so
// pressing again asks under the same key, and the server keeps one.
TEST_F(SchedulingWindowTest, AMastodonStatusWhoseAnswerWasLostIsScheduledOnceWhenPressedAgain) {
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  ASSERT_NO_FATAL_FAILURE(SignInToMastodon());
  SetTexts(kUrl, "Заголовок записи", "Описание записи", "кот");
  ASSERT_NO_FATAL_FAILURE(OpenPublishing([&] { return Mastodon().CanPublish(); }));
  const std::int64_t due = (Now() / 60 + 20) * 60;
  Window().ChooseTime(due);
  // Every answer of this press is lost, the client's own second try's too.
  mastodon_->Control("/_control/drop-next-status?times=5");
  Click(Window().ScheduleButton());
  ASSERT_TRUE(PumpUntil([&] {
    return ControlJson(*mastodon_, "/_control/requests").value("POST /api/v1/statuses", 0) >= 1;
  }));
  ASSERT_TRUE(PumpUntil([&] { return !Mastodon().Sending(); }, 60000));
  ASSERT_NE(Mastodon().Row()->State(), RowState::kScheduled) << Mastodon().Row()->NoticeText();
  ASSERT_EQ(ControlJson(*mastodon_, "/_control/scheduled").size(), 1u) << "made, its answer lost";

  mastodon_->Control("/_control/drop-next-status?times=0");
  Click(Window().ScheduleButton());
  ASSERT_TRUE(PumpUntil([&] { return Mastodon().Row()->State() == RowState::kScheduled; }, 20000))
      << Mastodon().Row()->NoticeText();
  EXPECT_EQ(ControlJson(*mastodon_, "/_control/scheduled").size(), 1u) << "scheduled twice";
}

TEST_F(SchedulingWindowTest, CancellingTheProgramsScheduledPostInTheJournalRemovesItAndTheTimer) {
  ASSERT_NO_FATAL_FAILURE(StartWithBluesky());
  ASSERT_NO_FATAL_FAILURE(OpenPublishing([&] { return Bluesky().CanPublish(); }));
  const std::int64_t due = (Now() / 60 + 120) * 60;
  Window().ChooseTime(due);
  Click(Window().ScheduleButton());
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(TimerFile()); })) << Calls();

  ScheduledList& list = JournalScheduled(1);
  ASSERT_EQ(list.Entries().size(), 1u);
  EXPECT_FALSE(list.Entries()[0].serverKeeps);
  EXPECT_EQ(list.Entries()[0].service, kBlueskyServiceId);
  EXPECT_EQ(list.Entries()[0].due, due);
  EXPECT_EQ(list.List()->GetItemText(0, 0).utf8_string(), DesktopTimeText(due));
  EXPECT_EQ(list.List()->GetItemText(0, 3).utf8_string(), "в программе");

  // "изменить время" moves it in the history and the timer with it.
  const std::int64_t later = due + 1800;
  list.Select(0);
  list.ChooseTime(later);
  Click(list.MoveButton());
  ASSERT_TRUE(PumpUntil([&] {
    return Slurp(TimerFile()).find("\nOnCalendar=" + CalendarTime(later) + "\n") !=
           std::string::npos;
  })) << list.StatusText();
  ASSERT_EQ(Pending().size(), 1u);
  EXPECT_EQ(Pending()[0].due, later);

  ASSERT_TRUE(PumpUntil([&] { return list.Listed() && list.Entries().size() == 1; }));
  list.Select(0);
  Click(list.CancelButton());
  ASSERT_TRUE(PumpUntil([&] { return !fs::exists(TimerFile()); })) << list.StatusText();
  EXPECT_NE(Calls().find("--user disable --now quillbay-send-due.timer\n"), std::string::npos)
      << Calls();
  EXPECT_TRUE(Pending().empty());
  EXPECT_TRUE(PumpUntil([&] { return list.Listed() && list.Entries().empty(); }));
  EXPECT_EQ(list.StatusText(), "Запланированных постов нет.");
}

TEST_F(SchedulingWindowTest, SendNowInTheJournalSendsTheProgramsPostOnceAndRemovesTheTimer) {
  {
    CurlExchanger http;
    ConnectTelegramChannel(http, *keyring_, telegram_.BaseUrl(), kToken, kChannel);
  }
  ASSERT_TRUE(telegramChannels_->Save(kChannel));
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  SetTexts(kUrl, "Заголовок записи", "Описание записи", "кот");
  ASSERT_NO_FATAL_FAILURE(OpenPublishing([&] { return Telegram().CanPublish(); }));
  const std::int64_t due = (Now() / 60 + 240) * 60;
  Window().ChooseTime(due);
  Click(Window().ScheduleButton());
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(TimerFile()); })) << Calls();
  EXPECT_EQ(Messages(), 0);

  ScheduledList& list = JournalScheduled(1);
  ASSERT_EQ(list.Entries().size(), 1u);
  const ScheduledEntry entry = list.Entries()[0];
  EXPECT_EQ(entry.service, kTelegramServiceId);
  list.Select(0);
  ASSERT_TRUE(list.SendNowButton()->IsEnabled());
  Click(list.SendNowButton());
  ASSERT_TRUE(PumpUntil([&] { return Messages() == 1; }, 20000)) << list.StatusText();
  ASSERT_TRUE(PumpUntil([&] { return !fs::exists(TimerFile()); })) << list.StatusText();
  EXPECT_TRUE(PumpUntil([&] { return list.Listed() && list.Entries().empty(); }));
  const auto posted = Latest(kTelegramServiceId);
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->state, OutcomeState::kPosted);
  EXPECT_TRUE(Pending().empty());

  // The same post asked for again (a second press that came late): the
  // history's claim refuses it, and the channel has it once.
  std::optional<std::string> again;
  window_->ScheduledActions().sendNow(entry, [&](const std::string& failure) { again = failure; });
  ASSERT_TRUE(PumpUntil([&] { return again.has_value(); }, 20000));
  EXPECT_EQ(*again, "Пост уже отправляется или отменён.");
  EXPECT_EQ(Messages(), 1);
}

TEST_F(SchedulingWindowTest, WithoutSystemdTheWindowSaysPostsGoWhenTheProgramRuns) {
  ASSERT_NO_FATAL_FAILURE(StartWithBluesky());
  ASSERT_NO_FATAL_FAILURE(OpenPublishing([&] { return Bluesky().CanPublish(); }));
  // No systemctl on PATH from here on.
  setenv("PATH", bin_.c_str(), 1);
  fs::remove(bin_ + "/systemctl");
  Window().ChooseTime((Now() / 60 + 90) * 60);
  Click(Window().ScheduleButton());
  ASSERT_TRUE(PumpUntil([&] { return Bluesky().Row()->State() == RowState::kScheduled; }));
  ASSERT_TRUE(PumpUntil([&] { return Window().SchedulingText() == kNoSystemdNotice; }))
      << Window().SchedulingText();
  EXPECT_TRUE(Window().SchedulingNotice()->IsShown());
  EXPECT_EQ(Pending().size(), 1u) << "the post is kept all the same";
}

}  // namespace
}  // namespace quillbay::test
