// The window's clock on an injected wall clock: a sleep of the computer
// sends what fell due once, with how late it went; what is later than its
// allowance asks instead, once.
#include "sending/due_clock.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

constexpr std::int64_t kStart = 1'800'000'000;
constexpr std::chrono::seconds kTick{30};
const PostTexts kTexts{"https://blog.example/a", "Заголовок", "", ""};

ScheduledPost Post(std::int64_t id, std::int64_t due, LateSending late = LateSending::kAsk) {
  ScheduledPost post;
  post.id = id;
  post.texts = kTexts;
  post.service = "bluesky";
  post.due = due;
  post.late = late;
  return post;
}

TEST(DueClock, ASleepSendsWhatFellDueOnceWithHowLateItWent) {
  DueClock clock(kTick, kStart);
  const std::vector<ScheduledPost> pending{Post(1, kStart + 600), Post(2, kStart + 900),
                                           Post(3, kStart + 7200)};
  // Ticks before the first is due: nothing.
  for (std::int64_t t = kStart + kTick.count(); t < kStart + 600; t += kTick.count()) {
    const DueLook look = clock.Look(pending, t);
    ASSERT_TRUE(look.sendNow.empty()) << t;
    ASSERT_FALSE(look.jumped) << t;
  }
  // The lid closes at kStart + 590 and opens 25 minutes later.
  const std::int64_t woke = kStart + 590 + 25 * 60;
  const DueLook look = clock.Look(pending, woke);
  EXPECT_TRUE(look.jumped);
  EXPECT_EQ(look.sendNow, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(look.lateNotes.at(1), "отправлено с опозданием на 24 мин");
  EXPECT_EQ(look.lateNotes.at(2), "отправлено с опозданием на 19 мин");
  EXPECT_TRUE(look.ask.empty());
  // The next tick, before the window's claim has marked them: not again.
  const DueLook next = clock.Look(pending, woke + kTick.count());
  EXPECT_FALSE(next.jumped);
  EXPECT_TRUE(next.sendNow.empty());
}

TEST(DueClock, APostOnItsTimeHasNoNoteAndOneLateBeyondItsAllowanceAsks) {
  DueClock clock(kTick, kStart);
  const std::int64_t allowance = std::chrono::seconds(kLateAllowance).count();
  const std::vector<ScheduledPost> pending{
      Post(1, kStart + 20),
      Post(2, kStart + 30 - allowance - 1),
      Post(3, kStart + 30 - 86400, LateSending::kSendAnyway),
  };
  const DueLook look = clock.Look(pending, kStart + 30);
  EXPECT_EQ(look.sendNow, (std::vector<std::int64_t>{1, 3}));
  EXPECT_FALSE(look.lateNotes.count(1)) << look.lateNotes.at(1);
  EXPECT_EQ(look.lateNotes.at(3), "отправлено с опозданием на 1 день");
  EXPECT_EQ(look.ask, (std::vector<std::int64_t>{2}));
  // Asked once, not at every tick.
  EXPECT_TRUE(clock.Look(pending, kStart + 60).ask.empty());
}

TEST(DueClock, TheLateNoteCountsInRussian) {
  struct Case {
    std::int64_t seconds;
    const char* note;
  } const cases[] = {
      {61, "отправлено с опозданием на 1 мин"},
      {59 * 60 + 59, "отправлено с опозданием на 59 мин"},
      {3600, "отправлено с опозданием на 1 час"},
      {2 * 3600 + 5 * 60, "отправлено с опозданием на 2 часа 5 мин"},
      {5 * 3600, "отправлено с опозданием на 5 часов"},
      {21 * 3600, "отправлено с опозданием на 21 час"},
      {2 * 86400 + 3 * 3600, "отправлено с опозданием на 2 дня 3 часа"},
      {5 * 86400, "отправлено с опозданием на 5 дней"},
  };
  for (const Case& c : cases) EXPECT_EQ(LateNote(c.seconds), c.note) << c.seconds;
}

}  // namespace
}  // namespace quillbay
