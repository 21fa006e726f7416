// "следить за блогом" in the window: a new entry of the blog's feed (the
// tests' feed server) brings one desktop notification (a notification server
// of the test's own on the test's D-Bus session), its "объявить" puts the
// entry into the four fields and calls the publishing window's hook; without
// a notification server the strip above the page tells of it.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

#include "posting/journal_window_ui.h"
#include "posting/publishing_window_ui.h"
#include "support/main_window_fixture.h"
#include "support/notification_server.h"
#include "support/test_files.h"
#include "support/watched_feed.h"
#include "window/blog_watching_ui.h"
#include "window/services_dialog_ui.h"

namespace quillbay::test {
namespace {

const std::vector<Entry> kOld = {{"a", "Первая", "Mon, 01 Jan 2024 10:00:00 GMT"},
                                 {"b", "Вторая", "Tue, 02 Jan 2024 10:00:00 GMT"}};
const Entry kNew{"c", "Третья", "Wed, 03 Jan 2024 10:00:00 GMT", "О новом фильме."};

class BlogWatchingTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    blog_ = std::make_unique<FixtureServer>("feed_server.py");
    Serve(kOld);
  }

  void Serve(std::vector<Entry> entries) {
    blog_->Control("/_control/set?status=200&body=" + PercentEncode(Rss(entries)));
  }

  std::string Blog() const { return blog_->BaseUrl() + "/feed.xml"; }

  // The window as a blogger who turned watching on left it.
  void StartWatching() {
    ServiceChoices choices;
    choices.blogAddress = Blog();
    choices.watchBlog = true;
    choices.watchOffered = true;
    ASSERT_TRUE(serviceChoices_->Save(choices));
    StoreName("Анна");
    Start();
    // The check at start has read the feed: its entries are known.
    ASSERT_TRUE(PumpUntil([&] { return window_->Watching().ChecksDone() == 1; }, 30000));
  }

  // One more check, ended.
  void CheckAgain() {
    const int before = window_->Watching().ChecksDone();
    window_->Watching().CheckNow();
    ASSERT_TRUE(PumpUntil([&] { return window_->Watching().ChecksDone() == before + 1; }, 30000));
  }

  void ExpectTheNewEntryInTheFields() {
    const MainWindowControls& ui = window_->Controls();
    EXPECT_TRUE(PumpUntil([&] { return ui.urlField->GetValue() == "https://blog.example/c"; }));
    EXPECT_EQ(ui.titleField->GetValue().utf8_string(), "Третья");
    EXPECT_EQ(ui.descriptionField->GetValue().utf8_string(), "О новом фильме.");
    EXPECT_EQ(ui.tagsField->GetValue().utf8_string(), "кино");
    // "объявить" leads on to the publishing window, made for these texts.
    EXPECT_TRUE(
        PumpUntil([&] { return window_->Publishing() && window_->Publishing()->IsShown(); }));
  }

  std::unique_ptr<FixtureServer> blog_;
};

TEST_F(BlogWatchingTest, ANewEntryIsOneNotificationWhoseAnnounceFillsTheFields) {
  NotificationServer notifications;
  ASSERT_TRUE(notifications.Owned());
  StartWatching();
  EXPECT_TRUE(notifications.Notices().empty()) << "the entries there at the start are known";

  Serve({kNew, kOld[0], kOld[1]});
  CheckAgain();
  ASSERT_TRUE(PumpUntil([&] { return notifications.Notices().size() == 1; }));
  const NotificationServer::Notice notice = notifications.Notices()[0];
  EXPECT_EQ(notice.summary, "Новая запись в блоге: Третья");
  EXPECT_EQ(notice.body, "https://blog.example/c");
  const std::string announce = notice.ActionKey("объявить");
  ASSERT_NE(announce, "");
  EXPECT_NE(notice.ActionKey("позже"), "");
  EXPECT_FALSE(window_->Watching().Bar()->IsShown()) << "the notification says it, not the strip";
  EXPECT_EQ(window_->Controls().urlField->GetValue(), "");

  notifications.Invoke(notice.id, announce);
  ExpectTheNewEntryInTheFields();

  // The same feed again: the check is made, and nothing more is said.
  CheckAgain();
  PumpFor(300);
  EXPECT_EQ(notifications.Notices().size(), 1u);
}

// Four new entries at once: the three newest are announced, and the fourth
// waits in the journal as not announced, whence it can be taken.
TEST_F(BlogWatchingTest, OfFourNewEntriesThreeAreAnnouncedAndTheFourthWaitsInTheJournal) {
  NotificationServer notifications;
  ASSERT_TRUE(notifications.Owned());
  StartWatching();
  const std::vector<Entry> fresh = {{"g", "Седьмая", "Sun, 07 Jan 2024 10:00:00 GMT"},
                                    {"f", "Шестая", "Sat, 06 Jan 2024 10:00:00 GMT"},
                                    {"e", "Пятая", "Fri, 05 Jan 2024 10:00:00 GMT"},
                                    {"d", "Четвёртая", "Thu, 04 Jan 2024 10:00:00 GMT"}};
  Serve({fresh[0], fresh[1], fresh[2], fresh[3], kOld[0], kOld[1]});
  CheckAgain();
  ASSERT_TRUE(PumpUntil([&] { return notifications.Notices().size() == 3; }));
  PumpFor(300);
  std::vector<std::string> said;
  for (const auto& notice : notifications.Notices()) said.push_back(notice.summary);
  std::sort(said.begin(), said.end());
  EXPECT_EQ(said, (std::vector<std::string>{"Новая запись в блоге: Пятая",
                                            "Новая запись в блоге: Седьмая",
                                            "Новая запись в блоге: Шестая"}));

  window_->ShowJournal();
  JournalWindow* journal = window_->Journal();
  ASSERT_TRUE(journal && journal->NotAnnounced());
  ASSERT_TRUE(PumpUntil([&] { return journal->NotAnnounced()->IsShownOnScreen(); }));
  ASSERT_EQ(journal->NotAnnounced()->GetCount(), 1u);
  EXPECT_EQ(journal->NotAnnounced()->GetString(0).utf8_string(),
            "Четвёртая — https://blog.example/d");
  EXPECT_FALSE(journal->TakeEntryButton()->IsEnabled()) << "nothing chosen yet";
  journal->NotAnnounced()->SetSelection(0);
  wxCommandEvent chosen(wxEVT_LISTBOX, journal->NotAnnounced()->GetId());
  chosen.SetEventObject(journal->NotAnnounced());
  chosen.SetInt(0);
  journal->NotAnnounced()->ProcessWindowEvent(chosen);
  ASSERT_TRUE(journal->TakeEntryButton()->IsEnabled());
  Click(journal->TakeEntryButton());
  const MainWindowControls& ui = window_->Controls();
  EXPECT_TRUE(PumpUntil([&] { return ui.urlField->GetValue() == "https://blog.example/d"; }));
  EXPECT_EQ(ui.titleField->GetValue().utf8_string(), "Четвёртая");
}

TEST_F(BlogWatchingTest, WithoutANotificationServerTheStripTellsOfTheEntry) {
  StartWatching();
  Serve({kNew, kOld[0], kOld[1]});
  CheckAgain();
  NewEntryBar* bar = window_->Watching().Bar();
  ASSERT_TRUE(PumpUntil([&] { return bar->IsShownOnScreen(); }));
  EXPECT_EQ(bar->Text().utf8_string(), "Новая запись в блоге: Третья");
  const char* shots = std::getenv("QB_WATCH_SCREENSHOTS");
  if (shots) {
    PumpFor(500);  // the start page drawn under the strip
    SaveShot(window_, std::string(shots) + "/watch-new-entry-strip.png");
  }

  wxCommandEvent click(wxEVT_BUTTON, bar->AnnounceButton()->GetId());
  click.SetEventObject(bar->AnnounceButton());
  bar->AnnounceButton()->ProcessWindowEvent(click);
  ExpectTheNewEntryInTheFields();
  EXPECT_TRUE(PumpUntil([&] { return !bar->IsShown(); }));
  if (shots) {
    PumpFor(500);
    SaveShot(window_, std::string(shots) + "/watch-announced-fields.png");
  }
}

TEST_F(BlogWatchingTest, WakingFromSleepChecksAtOnceAndATickBeforeTheWaitDoesNot) {
  StartWatching();
  BlogWatching& watching = window_->Watching();
  auto wall = std::chrono::system_clock::now();
  auto monotonic = std::chrono::steady_clock::now();
  watching.SetClocks([&] { return wall; }, [&] { return monotonic; });
  const std::size_t asked = CountOf(blog_->Control("/_control/requests"), "\"method\"");
  ASSERT_GE(asked, 1u);

  // A minute on both clocks: the next check is 15 minutes away.
  wall += std::chrono::minutes(1);
  monotonic += std::chrono::minutes(1);
  watching.Tick();
  PumpFor(300);
  EXPECT_EQ(watching.ChecksDone(), 1);
  EXPECT_EQ(CountOf(blog_->Control("/_control/requests"), "\"method\""), asked);

  // A night asleep: the wall clock went on, the monotonic one stood still.
  wall += std::chrono::hours(8);
  monotonic += std::chrono::minutes(1);
  watching.Tick();
  EXPECT_TRUE(PumpUntil([&] { return watching.ChecksDone() == 2; }, 30000));
  EXPECT_GT(CountOf(blog_->Control("/_control/requests"), "\"method\""), asked);
}

TEST_F(BlogWatchingTest, TheSwitchInServicesIsKeptAndShowsTheLastCheck) {
  StartWatching();
  window_->ShowServicesDialog();
  ServicesDialog* dialog = window_->ServicesDialogWindow();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->WatchBox()->GetValue());
  EXPECT_EQ(dialog->WatchStatus()->GetLabel().utf8_string().rfind("последняя проверка: ", 0), 0u)
      << dialog->WatchStatus()->GetLabel();

  blog_->Control("/_control/set?status=500");
  CheckAgain();
  EXPECT_NE(dialog->WatchStatus()->GetLabel().utf8_string().find(
                ", ошибка: лента не открылась: сервер ответил 500"),
            std::string::npos)
      << dialog->WatchStatus()->GetLabel();

  dialog->WatchBox()->SetValue(false);
  wxCommandEvent off(wxEVT_CHECKBOX, dialog->WatchBox()->GetId());
  off.SetInt(0);
  off.SetEventObject(dialog->WatchBox());
  dialog->WatchBox()->ProcessWindowEvent(off);
  EXPECT_FALSE(window_->Watching().On());
  EXPECT_FALSE(serviceChoices_->Load().choices.watchBlog);
  EXPECT_NE(ReadBytes(store_->SettingsFile()).find("WatchBlog=0"), std::string::npos);
  EXPECT_FALSE(dialog->WatchStatus()->IsShown());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(BlogWatchingTest, WatchingIsOfferedOnceWhenTheBlogIsFirstGiven) {
  StoreName("Анна");
  Start();
  window_->ShowServicesDialog();
  ServicesDialog* dialog = window_->ServicesDialogWindow();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->WatchBox()->GetValue()) << "off until the blogger turns it on";

  SetOfferAnswer(true);
  dialog->BlogField()->SetValue(Blog());
  dialog->Hide();  // the typing is over
  ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); }));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].kind, BoxKind::kOffer);
  EXPECT_EQ(boxes_[0].text.rfind("Следить за блогом?", 0), 0u) << boxes_[0].text;
  EXPECT_TRUE(window_->Watching().On());
  EXPECT_TRUE(PumpUntil([&] { return window_->Watching().ChecksDone() == 1; }, 30000));
  const ServiceChoices kept = serviceChoices_->Load().choices;
  EXPECT_TRUE(kept.watchBlog);
  EXPECT_TRUE(kept.watchOffered);

  // Given again, the blog brings no second question.
  dialog->Show();
  dialog->BlogField()->SetValue(Blog() + "?b");
  dialog->Hide();
  ASSERT_TRUE(
      PumpUntil([&] { return serviceChoices_->Load().choices.blogAddress == Blog() + "?b"; }));
  PumpFor(300);
  EXPECT_EQ(boxes_.size(), 1u);
}

}  // namespace
}  // namespace quillbay::test
