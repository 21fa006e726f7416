// The window sends the posts the program keeps for a time, against the real
// PDS and with the keyring of the test's own D-Bus session: at its time and
// once, though the headless sender starts at the same moment; after a jump
// of the wall clock (a sleep), what fell due goes once with how late it is;
// what is later than its allowance is asked about instead.
#include <gtest/gtest.h>
#include <wx/button.h>

#include <atomic>
#include <ctime>
#include <fstream>

#include "browser/website_data.h"
#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_network.h"
#include "pds_support.h"
#include "publishing/post_history.h"
#include "publishing/scheduled_posts.h"
#include "support/main_window_fixture.h"
#include "window/due_sending_ui.h"

namespace quillbay::test {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DueWindowPdsTest : public MainWindowFixture {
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
    const PostTexts texts{PdsAddress() + "/article/" + std::to_string(++made_),
                          title, "Описание поста", "расписание"};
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
  PdsAccount account_;
  int made_ = 0;
  const BlueskyNetwork bluesky_;
};

TEST_F(DueWindowPdsTest, APostGoesAtItsTimeOnceThoughTheHeadlessSenderStartsThenToo) {
  StartWindow();
  const std::int64_t due = Now() + 3;
  const auto id = Schedule("Пост к своему времени", due);
  // Not before its time.
  ASSERT_TRUE(PumpUntil([&] { return Now() >= due - 1; }, 10000));
  EXPECT_EQ(State(id), ScheduledState::kScheduled);
  EXPECT_EQ(Posts(), 0u);

  // The window claims it at its time; the sender the timer starts at the
  // same moment finds it taken.
  ASSERT_TRUE(PumpUntil([&] { return State(id) != ScheduledState::kScheduled; }, 15000));
  const std::string folder = SenderFolder();
  const pid_t sender = StartSender(QB_SEND_DUE, folder, folder + "/out");
  ASSERT_TRUE(PumpUntil([&] { return SenderEnded(sender); }, 60000));
  ASSERT_TRUE(PumpUntil([&] { return window_->DueSending().RunsDone() == 1; }, 60000));
  const std::string said = Slurp(folder + "/out");
  EXPECT_NE(said.find("sent 0,"), std::string::npos) << said;

  const auto post = scheduled_->Get(id);
  EXPECT_EQ(post->state, ScheduledState::kPosted) << post->reason;
  EXPECT_GE(post->claimedAt, due);
  EXPECT_TRUE(post->note.empty()) << post->note;
  const auto posts = ListPosts(account_.did);
  ASSERT_EQ(posts.size(), 1u) << posts.dump();
  EXPECT_NE(posts[0]["value"].value("text", "").find("Пост к своему времени"), std::string::npos);
  const std::string uri = posts[0].value("uri", "");
  EXPECT_EQ(uri.substr(uri.rfind('/') + 1), post->key);
  // Written down for the ticks and the journal.
  EXPECT_EQ(history_->LatestForAddress(post->texts.url).at("bluesky").state,
            OutcomeState::kPosted);
}

TEST_F(DueWindowPdsTest, AfterASleepWhatFellDueGoesOnceWithHowLateItIs) {
  StartWindow();
  const auto id = Schedule("Пост, проспавший своё время", Now() + 5 * 60);
  // The computer sleeps a quarter of an hour: the timer's tick comes on
  // waking, with the wall clock far on.
  ahead_ = 15 * 60;
  window_->DueSending().Look();
  ASSERT_TRUE(PumpUntil([&] { return window_->DueSending().RunsDone() == 1; }, 60000));
  const auto post = scheduled_->Get(id);
  EXPECT_EQ(post->state, ScheduledState::kPosted) << post->reason;
  EXPECT_EQ(post->note, "отправлено с опозданием на 10 мин");
  EXPECT_EQ(Posts(), 1u);

  // The next ticks find it gone.
  window_->DueSending().Look();
  ahead_ = 16 * 60;
  window_->DueSending().Look();
  PumpFor(200);
  EXPECT_EQ(window_->DueSending().RunsDone(), 1);
  EXPECT_EQ(Posts(), 1u);
}

TEST_F(DueWindowPdsTest, APostLateBeyondItsAllowanceIsAskedAboutAndNotSendingCancelsIt) {
  StartWindow();
  const auto kept = Schedule("Пост, который спросят", Now() + 60);
  // Allowed to go late: it goes whatever the wait.
  const auto anyway = Schedule("Пост при первой возможности", Now() + 60, LateSending::kSendAnyway);
  ahead_ = 2 * 60 * 60;
  SetOfferAnswer(false);  // "не отправлять"
  window_->DueSending().Look();
  ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); }));
  ASSERT_TRUE(PumpUntil([&] { return window_->DueSending().RunsDone() == 1; }, 60000));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].kind, BoxKind::kOffer);
  const std::string& asked = boxes_[0].text;
  EXPECT_NE(asked.find("«Пост, который спросят»"), std::string::npos) << asked;
  EXPECT_EQ(asked.find("Пост при первой возможности"), std::string::npos) << asked;
  EXPECT_NE(asked.find("Bluesky, "), std::string::npos) << asked;
  EXPECT_NE(asked.find("Отправить их сейчас?"), std::string::npos) << asked;
  EXPECT_EQ(State(kept), ScheduledState::kCancelled);
  EXPECT_EQ(State(anyway), ScheduledState::kPosted);
  // Nearly two hours, to the minute the clock's second falls in.
  EXPECT_EQ(scheduled_->Get(anyway)->note.rfind("отправлено с опозданием на 1 час 5", 0), 0u)
      << scheduled_->Get(anyway)->note;
  const auto posts = ListPosts(account_.did);
  ASSERT_EQ(posts.size(), 1u) << posts.dump();
  EXPECT_NE(posts[0]["value"].value("text", "").find("Пост при первой возможности"),
            std::string::npos);

  // "отправить сейчас": the one asked about goes, once; asked once only.
  const auto sent = Schedule("Пост, отправленный по ответу", Now() + 60);
  ahead_ = ahead_ + 2 * 60 * 60;
  SetOfferAnswer(true);
  window_->DueSending().Look();
  window_->DueSending().Look();
  ASSERT_TRUE(PumpUntil([&] { return window_->DueSending().RunsDone() == 2; }, 60000));
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(State(sent), ScheduledState::kPosted);
  EXPECT_EQ(Posts(), 2u);
}

}  // namespace
}  // namespace quillbay::test
