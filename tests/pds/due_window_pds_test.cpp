// The window sends the posts the program keeps for a time, against the real
// PDS and with the keyring of the test's own D-Bus session: at its time and
// once, though the headless sender starts at the same moment; after a jump
// of the wall clock (a sleep), what fell due goes once with how late it is;
// what is later than its allowance is asked about instead.
#include <algorithm>

#include "scheduled_window_fixture.h"
#include "sending/due_sending.h"

namespace quillbay::test {
namespace {

using DueWindowPdsTest = ScheduledWindowFixture;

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
  // Nothing is left scheduled. A sender that ended after the window's run
  // saw the post still claimed: its timer is for the claim's end, as a
  // window that died would need, and never for a second sending now.
  // Otherwise no timer is left: one the window had written it took away.
  const auto calls = commands_->Calls();
  const bool disabled =
      std::find(calls.begin(), calls.end(),
                "systemctl --user disable --now quillbay-send-due.timer") != calls.end();
  const bool enabled = std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
    return call.find("enable --now") != std::string::npos &&
           call.find("disable") == std::string::npos;
  });
  if (std::ifstream(timerFile_))
    EXPECT_EQ(Slurp(timerFile_), TimerUnitText(post->claimedAt + kClaimLeaseSeconds + 1));
  else
    EXPECT_TRUE(disabled || !enabled) << "a timer the window wrote was left enabled";
  // Written down for the ticks and the journal.
  EXPECT_EQ(history_->LatestForAddress(post->texts.url).at("bluesky").state, OutcomeState::kPosted);
}

TEST_F(DueWindowPdsTest, AfterASleepWhatFellDueGoesOnceWithHowLateItIs) {
  StartWindow();
  const auto id = Schedule("Пост, проспавший своё время", Now() + 5 * 60);
  const std::int64_t tomorrow = Now() + 24 * 60 * 60;
  const auto later = Schedule("Пост на завтра", tomorrow);
  // The computer sleeps a quarter of an hour: the timer's tick comes on
  // waking, with the wall clock far on.
  ahead_ = 15 * 60;
  window_->DueSending().Look();
  ASSERT_TRUE(PumpUntil([&] { return window_->DueSending().RunsDone() == 1; }, 60000));
  const auto post = scheduled_->Get(id);
  EXPECT_EQ(post->state, ScheduledState::kPosted) << post->reason;
  EXPECT_EQ(post->note, "отправлено с опозданием на 10 мин");
  EXPECT_EQ(Posts(), 1u);
  EXPECT_EQ(State(later), ScheduledState::kScheduled);
  // The user timer is set for the next post.
  EXPECT_EQ(Slurp(timerFile_), TimerUnitText(tomorrow));
  const auto calls = commands_->Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(),
                      "systemctl --user enable --now quillbay-send-due.timer"),
            calls.end());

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

TEST_F(DueWindowPdsTest, WhatTheSenderLeftForTheKeyringIsSaidOnceAtTheStartAndThenSent) {
  const PostTexts texts{PdsAddress() + "/article/keyring", "Пост, ждавший связку ключей", "", ""};
  const auto id = scheduled_->Schedule(bluesky_, {PdsAddress(), account_.handle}, texts, {},
                                       Now() - 5 * 60, LateSending::kAsk, Now() - 60 * 60);
  scheduled_->SetNote(id, KeyringWaitNote(SecretStoreUnavailable::Why::kLocked));
  StartWindow();
  ASSERT_TRUE(PumpUntil([&] { return window_->DueSending().RunsDone() == 1; }, 60000));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].kind, BoxKind::kNotice);
  EXPECT_EQ(boxes_[0].text,
            "Пока программа была закрыта, запланированные посты не ушли в своё время: «Пост, "
            "ждавший связку ключей». Причина: связка ключей рабочего стола была заблокирована. "
            "Окно отправляет их сейчас; если связка ключей ещё заблокирована, разблокируйте её "
            "(например, в «Пароли и ключи»), и они уйдут.");
  EXPECT_EQ(State(id), ScheduledState::kPosted);
  EXPECT_EQ(scheduled_->Get(id)->note.rfind("отправлено с опозданием на 5 мин", 0), 0u);
  EXPECT_EQ(Posts(), 1u);
  // Said once: the next looks say nothing more.
  window_->DueSending().Look();
  PumpFor(200);
  EXPECT_EQ(boxes_.size(), 1u);
}

}  // namespace
}  // namespace quillbay::test
