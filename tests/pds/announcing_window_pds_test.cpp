// The blog announcing itself on Bluesky, against the real PDS and a feed
// server of the test's own: with "объявлять новые записи сами" on, a new
// entry becomes a post the program keeps for the end of the delay and then
// sends once; cancelled before, none goes; the window made anew during the
// countdown goes on from the history.
#include <wx/checkbox.h>
#include <wx/listbook.h>
#include <wx/spinctrl.h>

#include "networks/bluesky/bluesky_account_store.h"
#include "posting/accounts_dialog_ui.h"
#include "profile/self_announcing_store.h"
#include "scheduled_window_fixture.h"
#include "sending/self_announcing.h"
#include "support/watched_feed.h"
#include "window/blog_watching_ui.h"

namespace quillbay::test {
namespace {

const std::vector<Entry> kOld = {{"a", "Первая", "Mon, 01 Jan 2024 10:00:00 GMT"}};
const Entry kNew{"c", "Новая запись о кино", "Wed, 03 Jan 2024 10:00:00 GMT", "О новом фильме."};

class AnnouncingWindowPdsTest : public ScheduledWindowFixture {
 protected:
  void SetUp() override {
    ScheduledWindowFixture::SetUp();
    blog_ = std::make_unique<FixtureServer>("feed_server.py");
    Serve(kOld);
    // The account as "учётные записи" leaves it: the handle and server in
    // the settings, the app password in the keyring.
    ASSERT_TRUE(BlueskyAccountStore(store_->SettingsFile())
                    .Save(KeptAccount{account_.handle, PdsAddress()}));
    ServiceChoices choices;
    choices.blogAddress = blog_->BaseUrl() + "/feed.xml";
    choices.watchBlog = true;
    choices.watchOffered = true;
    ASSERT_TRUE(serviceChoices_->Save(choices));
  }

  void Serve(const std::vector<Entry>& entries) {
    blog_->Control("/_control/set?status=200&body=" + PercentEncode(Rss(entries)));
  }

  void StartWatching() {
    StartWindow();
    // The check at start has read the feed: its entries are known.
    ASSERT_TRUE(PumpUntil([&] { return window_->Watching().ChecksDone() == 1; }, 30000));
  }

  // The new entry in the feed, found by a check.
  void PublishTheNewEntry() {
    Serve({kNew, kOld[0]});
    const int before = window_->Watching().ChecksDone();
    window_->Watching().CheckNow();
    ASSERT_TRUE(PumpUntil([&] { return window_->Watching().ChecksDone() == before + 1; }, 30000));
  }

  // Bluesky's "объявлять новые записи сами" turned on in its page, as the
  // user does it.
  void TurnOnInTheAccountsPage() {
    window_->AccountsWindow();
    auto* on = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByName("SelfAnnouncing_bluesky"));
    auto* delay =
        dynamic_cast<wxSpinCtrl*>(wxWindow::FindWindowByName("SelfAnnouncingDelay_bluesky"));
    ASSERT_TRUE(on && delay);
    EXPECT_FALSE(on->GetValue()) << "off until the user turns it on";
    EXPECT_EQ(delay->GetValue(), 10);
    on->SetValue(true);
    wxCommandEvent checked(wxEVT_CHECKBOX, on->GetId());
    checked.SetEventObject(on);
    checked.SetInt(1);
    on->ProcessWindowEvent(checked);
    EXPECT_EQ(SelfAnnouncingStore(store_->SettingsFile()).Load("bluesky"),
              (SelfAnnouncing{true, 10}));
  }

  // The one post kept for the entry.
  ScheduledPost TheAnnouncement() {
    const auto pending = scheduled_->Pending();
    EXPECT_EQ(pending.size(), 1u);
    return pending.empty() ? ScheduledPost{} : pending[0];
  }

  std::unique_ptr<FixtureServer> blog_;
};

TEST_F(AnnouncingWindowPdsTest, ANewEntryGoesOnceAfterTheDelay) {
  announcingDelay_ = std::chrono::seconds(3);
  StartWatching();
  TurnOnInTheAccountsPage();
  const std::int64_t found = Now();
  PublishTheNewEntry();

  const ScheduledPost post = TheAnnouncement();
  EXPECT_EQ(post.service, "bluesky");
  EXPECT_EQ(post.note, kAnnouncementNote);
  EXPECT_EQ(post.late, LateSending::kSendAnyway);
  EXPECT_GE(post.due, found + 3);
  EXPECT_LE(post.due, Now() + 3);
  EXPECT_EQ(post.texts.title, kNew.title);
  EXPECT_EQ(Posts(), 0u);

  ASSERT_TRUE(PumpUntil([&] { return window_->DueSending().RunsDone() == 1; }, 30000));
  EXPECT_GE(Now(), post.due);
  EXPECT_EQ(State(post.id), ScheduledState::kPosted) << scheduled_->Get(post.id)->reason;
  const auto posts = ListPosts(account_.did);
  ASSERT_EQ(posts.size(), 1u) << posts.dump();
  EXPECT_NE(posts[0]["value"].value("text", "").find(kNew.title), std::string::npos);
  // The same feed again: known, nothing more.
  window_->Watching().CheckNow();
  PumpUntil([&] { return window_->Watching().ChecksDone() == 3; }, 30000);
  EXPECT_TRUE(scheduled_->Pending().empty());
}

TEST_F(AnnouncingWindowPdsTest, CancelledBeforeTheDelayNothingGoes) {
  announcingDelay_ = std::chrono::seconds(3);
  ASSERT_TRUE(SelfAnnouncingStore(store_->SettingsFile()).Save("bluesky", {true, 10}));
  StartWatching();
  PublishTheNewEntry();
  const ScheduledPost post = TheAnnouncement();
  // The journal's "отменить".
  const int looks = window_->DueSending().LooksDone();
  ASSERT_TRUE(scheduled_->Cancel(post.id));

  // The window's look at the post's time finds nothing to send.
  ASSERT_TRUE(PumpUntil([&] { return window_->DueSending().LooksDone() > looks; }, 30000));
  EXPECT_GE(Now(), post.due);
  PumpFor(200);
  EXPECT_EQ(window_->DueSending().RunsDone(), 0);
  EXPECT_EQ(State(post.id), ScheduledState::kCancelled);
  EXPECT_EQ(Posts(), 0u);
}

TEST_F(AnnouncingWindowPdsTest, TheWindowMadeAnewDuringTheCountdownSendsItOnce) {
  announcingDelay_ = std::chrono::seconds(6);
  ASSERT_TRUE(SelfAnnouncingStore(store_->SettingsFile()).Save("bluesky", {true, 10}));
  StartWatching();
  PublishTheNewEntry();
  const ScheduledPost post = TheAnnouncement();
  window_->Destroy();
  window_ = nullptr;
  PumpFor(100);
  EXPECT_LT(Now(), post.due) << "made anew before the end of the countdown";

  StartWatching();
  ASSERT_TRUE(PumpUntil([&] { return window_->DueSending().RunsDone() == 1; }, 30000));
  EXPECT_GE(Now(), post.due);
  EXPECT_EQ(State(post.id), ScheduledState::kPosted);
  EXPECT_EQ(Posts(), 1u);
  // The entry is known after the restart: no second post is kept for it.
  EXPECT_TRUE(scheduled_->Pending().empty());
}

}  // namespace
}  // namespace quillbay::test
