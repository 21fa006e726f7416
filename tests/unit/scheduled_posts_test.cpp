// Posts scheduled for a time in the history's file: kept with their key,
// edits and late choice; claimed by exactly one sender, whether the other is
// a thread on a connection of its own or another process; a claimed post
// left by a sender that died is what the shared flow resumes under its key.
#include "publishing/scheduled_posts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "networks/registry.h"
#include "publishing/network_publishing.h"
#include "support/history_lock.h"
#include "support/test_environment.h"

extern char** environ;

namespace quillbay {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;
const PostTexts kTexts{"https://blog.example/a", "Заголовок", "Описание", "тег"};
const NetworkAccount kAccount{"https://pds.example", "anna.example"};

const Network& Bluesky() { return *NetworkOf("bluesky"); }

std::string NewHistoryPath() { return test::MakeTempDir("scheduled") + "/history.sqlite"; }

std::unique_ptr<PostHistory> OpenAt(const std::string& path) {
  std::string setAside;
  auto history = PostHistory::Open(path, &setAside);
  EXPECT_TRUE(history && !history->ReadOnly()) << path;
  return history;
}

// Every "sending" outcome the history holds for the service, by key.
std::multiset<std::string> SendingKeys(const std::string& path, const std::string& service) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT record_key FROM outcomes WHERE state = 'sending' AND service = ?",
                     -1, &s, nullptr);
  sqlite3_bind_text(s, 1, service.c_str(), -1, SQLITE_TRANSIENT);
  std::multiset<std::string> keys;
  while (sqlite3_step(s) == SQLITE_ROW)
    keys.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return keys;
}

TEST(ScheduledPosts, KeepsThePostItsKeyEditsAndLateChoiceAcrossOpenings) {
  const std::string path = NewHistoryPath();
  std::int64_t first = 0;
  {
    auto history = OpenAt(path);
    ScheduledPosts scheduled(*history);
    first = scheduled.Schedule(Bluesky(), kAccount, kTexts, {{"bluesky", "Свой текст"}, {"vk", ""}},
                               kNow + 600, LateSending::kSendAnyway, kNow);
    scheduled.Schedule(Bluesky(), kAccount, kTexts, {}, kNow + 60, LateSending::kAsk, kNow);
  }
  auto history = OpenAt(path);
  ScheduledPosts scheduled(*history);
  const auto post = scheduled.Get(first);
  ASSERT_TRUE(post);
  EXPECT_EQ(post->texts.url, kTexts.url);
  EXPECT_EQ(post->texts.tags, kTexts.tags);
  EXPECT_EQ(post->edits, (std::map<std::string, std::string>{{"bluesky", "Свой текст"}}));
  EXPECT_EQ(post->service, "bluesky");
  EXPECT_EQ(post->account.server, kAccount.server);
  EXPECT_EQ(post->account.name, kAccount.name);
  EXPECT_EQ(post->due, kNow + 600);
  EXPECT_EQ(post->late, LateSending::kSendAnyway);
  EXPECT_EQ(post->state, ScheduledState::kScheduled);
  EXPECT_TRUE(Bluesky().IsItsKey(post->key)) << post->key;
  EXPECT_EQ(scheduled.NextDue(kNow), kNow + 60);
  EXPECT_EQ(scheduled.NextDue(kNow + 60), kNow + 600);
  EXPECT_FALSE(scheduled.NextDue(kNow + 600));
  const auto pending = scheduled.Pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].due, kNow + 60);
  EXPECT_NE(pending[0].key, pending[1].key);
  // Nothing is in the outcomes before a claim: the post is not "sending".
  EXPECT_TRUE(SendingKeys(path, "bluesky").empty());
}

TEST(ScheduledPosts, AHistoryOfTheVersionBeforeOpensWithItsOutcomesAndTakesScheduledPosts) {
  const std::string path = NewHistoryPath();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE posts (id INTEGER PRIMARY KEY, url TEXT NOT NULL, "
                           "title TEXT NOT NULL, description TEXT NOT NULL, tags TEXT NOT NULL, "
                           "created INTEGER NOT NULL);"
                           "CREATE TABLE outcomes (id INTEGER PRIMARY KEY, post_id INTEGER NOT "
                           "NULL, service TEXT NOT NULL, state TEXT NOT NULL, reason TEXT NOT "
                           "NULL, at INTEGER NOT NULL, record_key TEXT NOT NULL, link TEXT NOT "
                           "NULL, account TEXT NOT NULL DEFAULT '');"
                           "INSERT INTO posts VALUES(1, 'https://blog.example/a', 't', 'd', '', 5);"
                           "INSERT INTO outcomes VALUES(1, 1, 'vk', 'posted', '', 6, 'g', "
                           "'https://vk.com/wall-1_2', '-1');"
                           "PRAGMA user_version=2;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  auto history = OpenAt(path);
  ASSERT_TRUE(history);
  EXPECT_EQ(history->LatestForAddress("https://blog.example/a").at("vk").link,
            "https://vk.com/wall-1_2");
  ScheduledPosts scheduled(*history);
  const auto id =
      scheduled.Schedule(Bluesky(), kAccount, kTexts, {}, kNow, LateSending::kAsk, kNow);
  EXPECT_TRUE(scheduled.Claim(id, kNow));
}

// One step of an interleaving, on connection A or B.
enum class Step {
  kClaimA,
  kClaimB,
  kSendNowA,
  kCancelA,
  kRescheduleA,     // to an hour after kNow
  kCrashInClaimA,   // A's claim ends inside its transaction, as a killed sender's does
  kHeldElsewhereA,  // another program holds the file while A claims
  kClaimBLater,     // B's claim an hour later
};

struct Interleaving {
  const char* name;
  std::vector<Step> steps;
  // Whether each step "won" (a claim got the post, a cancel or change took).
  std::vector<bool> won;
  ScheduledState end;
};

void PrintTo(const Interleaving& c, std::ostream* os) { *os << c.name; }

const Interleaving kInterleavings[] = {
    {"FirstClaimWinsTheSecondGetsNothing",
     {Step::kClaimA, Step::kClaimB},
     {true, false},
     ScheduledState::kSending},
    {"ClaimAfterTheOthersWonGetsNothing",
     {Step::kClaimB, Step::kClaimA},
     {true, false},
     ScheduledState::kSending},
    {"CancelledBeforeTheClaimIsNotSent",
     {Step::kCancelA, Step::kClaimB},
     {true, false},
     ScheduledState::kCancelled},
    {"ClaimedBeforeTheCancelCannotBeCancelled",
     {Step::kClaimB, Step::kCancelA},
     {true, false},
     ScheduledState::kSending},
    {"MovedLaterIsNotDueUntilItsNewTime",
     {Step::kRescheduleA, Step::kClaimB, Step::kClaimBLater},
     {true, false, true},
     ScheduledState::kSending},
    {"ClaimedCannotBeMoved",
     {Step::kClaimB, Step::kRescheduleA},
     {true, false},
     ScheduledState::kSending},
    {"SentNowIsNotClaimedAgain",
     {Step::kSendNowA, Step::kClaimB},
     {true, false},
     ScheduledState::kSending},
    {"AClaimThatDiedInsideLeavesItToTheOther",
     {Step::kCrashInClaimA, Step::kClaimB},
     {false, true},
     ScheduledState::kSending},
    {"AClaimWhileAnotherProgramHoldsTheFileWinsNothingAndTheNextWins",
     {Step::kHeldElsewhereA, Step::kClaimB},
     {false, true},
     ScheduledState::kSending},
};

class ClaimInterleaving : public ::testing::TestWithParam<Interleaving> {};

TEST_P(ClaimInterleaving, SendsThePostAtMostOnce) {
  const Interleaving& c = GetParam();
  const std::string path = NewHistoryPath();
  auto historyA = OpenAt(path);
  auto historyB = OpenAt(path);
  ScheduledPosts a(*historyA);
  ScheduledPosts b(*historyB);
  const auto id = a.Schedule(Bluesky(), kAccount, kTexts, {}, kNow, LateSending::kAsk, kNow - 60);
  const std::string key = a.Get(id)->key;
  ASSERT_EQ(c.steps.size(), c.won.size());
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    bool won = false;
    switch (c.steps[i]) {
      case Step::kClaimA:
        won = a.Claim(id, kNow).has_value();
        break;
      case Step::kClaimB:
        won = b.Claim(id, kNow).has_value();
        break;
      case Step::kClaimBLater:
        won = b.Claim(id, kNow + 3600).has_value();
        break;
      case Step::kSendNowA:
        won = a.SendNow(id, kNow - 30).has_value();
        break;
      case Step::kCancelA:
        won = a.Cancel(id);
        break;
      case Step::kRescheduleA:
        won = a.Reschedule(id, kNow + 3600);
        break;
      case Step::kCrashInClaimA: {
        bool reached = false;
        a.SetInsideClaim([&] {
          reached = true;
          throw std::runtime_error("the sender ended");
        });
        EXPECT_THROW(a.Claim(id, kNow), std::runtime_error);
        EXPECT_TRUE(reached);
        a.SetInsideClaim(nullptr);
        break;
      }
      case Step::kHeldElsewhereA: {
        test::HistoryLock lock(path);
        ASSERT_TRUE(lock.Held());
        try {
          a.Claim(id, kNow);
          ADD_FAILURE() << "claimed while another program held the file";
        } catch (const HistoryError& e) {
          EXPECT_EQ(e.code(), SQLITE_BUSY) << e.what();
        }
        break;
      }
    }
    EXPECT_EQ(won, c.won[i]) << "step " << i;
  }
  EXPECT_EQ(b.Get(id)->state, c.end);
  // One "sending" outcome under the key made when it was scheduled for each
  // claim won, and none for a claim that was not.
  const bool claimed = c.end == ScheduledState::kSending;
  EXPECT_EQ(SendingKeys(path, "bluesky"),
            claimed ? std::multiset<std::string>{key} : std::multiset<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Steps, ClaimInterleaving, ::testing::ValuesIn(kInterleavings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScheduledPosts, AClaimedPostIsResumedUnderItsKeyNeverANewOne) {
  const std::string path = NewHistoryPath();
  auto history = OpenAt(path);
  ScheduledPosts scheduled(*history);
  const auto id =
      scheduled.Schedule(Bluesky(), kAccount, kTexts, {}, kNow, LateSending::kAsk, kNow - 60);
  const auto claimed = scheduled.Claim(id, kNow);
  ASSERT_TRUE(claimed);
  // The sender died here. The next one finds the post "sending" and claims
  // it again only once its lease ran out.
  auto other = OpenAt(path);
  ScheduledPosts next(*other);
  EXPECT_FALSE(next.Claim(id, kNow + 10));
  EXPECT_FALSE(next.ClaimInterrupted(id, kNow + 60, 600));
  const auto resumed = next.ClaimInterrupted(id, kNow + 601, 600);
  ASSERT_TRUE(resumed);
  EXPECT_FALSE(next.ClaimInterrupted(id, kNow + 602, 600)) << "resumed twice";
  const SendingPlan plan = PlanSending(other.get(), Bluesky(), kAccount, kTexts.url, kNow + 601);
  EXPECT_EQ(plan.key.key, claimed->key);
  EXPECT_TRUE(plan.key.reused) << "the flow would not ask the server first";
}

TEST(ScheduledPosts, APostLateBeyondItsAllowanceGoesByItselfOnlyWhenTheUserAllowedIt) {
  const std::int64_t allowance = std::chrono::seconds(kLateAllowance).count();
  struct Case {
    const char* name;
    std::int64_t due;
    LateSending late;
    bool goes;
  } const cases[] = {
      {"not due yet", kNow + 1, LateSending::kSendAnyway, false},
      {"due this second", kNow, LateSending::kAsk, true},
      {"late within the allowance", kNow - allowance, LateSending::kAsk, true},
      {"late beyond it, asks", kNow - allowance - 1, LateSending::kAsk, false},
      {"late by a day, allowed", kNow - 86400, LateSending::kSendAnyway, true},
  };
  const std::string path = NewHistoryPath();
  auto history = OpenAt(path);
  ScheduledPosts scheduled(*history);
  for (const Case& c : cases) {
    const auto id = scheduled.Schedule(Bluesky(), kAccount, kTexts, {}, c.due, c.late, kNow - 1);
    EXPECT_EQ(scheduled.Claim(id, kNow).has_value(), c.goes) << c.name;
    if (!c.goes) {
      // The user's word sends it all the same.
      EXPECT_TRUE(scheduled.SendNow(id, kNow)) << c.name;
    }
  }
}

TEST(ScheduledPosts, ThreadsOnConnectionsOfTheirOwnClaimEachPostOnce) {
  constexpr int kPosts = 200;
  constexpr int kThreads = 4;
  const std::string path = NewHistoryPath();
  std::vector<std::int64_t> ids;
  {
    auto history = OpenAt(path);
    ScheduledPosts scheduled(*history);
    for (int i = 0; i < kPosts; ++i)
      ids.push_back(scheduled.Schedule(Bluesky(), kAccount, kTexts, {}, kNow - i, LateSending::kAsk,
                                       kNow - 600));
  }
  std::vector<std::vector<std::int64_t>> won(kThreads);
  std::atomic<int> ready = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      auto history = OpenAt(path);
      ScheduledPosts scheduled(*history);
      ++ready;
      while (ready < kThreads) std::this_thread::yield();
      for (const auto id : ids)
        if (scheduled.Claim(id, kNow)) won[t].push_back(id);
    });
  for (auto& thread : threads) thread.join();
  std::multiset<std::int64_t> all;
  for (const auto& one : won) all.insert(one.begin(), one.end());
  EXPECT_EQ(all, std::multiset<std::int64_t>(ids.begin(), ids.end()));
  EXPECT_EQ(SendingKeys(path, "bluesky").size(), static_cast<std::size_t>(kPosts));
}

// The child's part of the two-process test: run only when the test below
// starts this program again with the variables set.
TEST(ScheduledClaimChild, ClaimsEveryDuePostItCan) {
  const char* path = std::getenv("QB_CLAIM_CHILD_HISTORY");
  const char* out = std::getenv("QB_CLAIM_CHILD_OUT");
  const char* go = std::getenv("QB_CLAIM_CHILD_GO");
  const char* ready = std::getenv("QB_CLAIM_CHILD_READY");
  if (!path || !out || !go || !ready) GTEST_SKIP() << "run by the two-process test";
  auto history = OpenAt(path);
  ASSERT_TRUE(history);
  ScheduledPosts scheduled(*history);
  ASSERT_EQ(write(std::atoi(ready), "r", 1), 1);
  char started = 0;
  ASSERT_EQ(read(std::atoi(go), &started, 1), 1);
  // One from the first post, the other from the last: they race hardest
  // where they meet, and each wins some.
  auto pending = scheduled.Pending();
  if (std::getenv("QB_CLAIM_CHILD_BACKWARDS")) std::reverse(pending.begin(), pending.end());
  std::ofstream won(out);
  for (const auto& post : pending)
    if (scheduled.Claim(post.id, kNow)) won << post.id << '\n';
}

pid_t StartChild(const std::string& path, const std::string& out, int goFd, int readyFd,
                 bool backwards) {
  std::vector<std::string> variables{"QB_CLAIM_CHILD_HISTORY=" + path, "QB_CLAIM_CHILD_OUT=" + out,
                                     "QB_CLAIM_CHILD_GO=" + std::to_string(goFd),
                                     "QB_CLAIM_CHILD_READY=" + std::to_string(readyFd)};
  if (backwards) variables.emplace_back("QB_CLAIM_CHILD_BACKWARDS=1");
  for (char** e = environ; *e; ++e) variables.emplace_back(*e);
  std::vector<char*> env;
  for (auto& v : variables) env.push_back(v.data());
  env.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=ScheduledClaimChild.ClaimsEveryDuePostItCan";
  char* argv[] = {program.data(), filter.data(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.data()), 0);
  return pid;
}

std::vector<std::int64_t> ReadIds(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::int64_t> ids;
  for (std::int64_t id = 0; in >> id;) ids.push_back(id);
  return ids;
}

TEST(ScheduledPosts, TwoProcessesClaimingHundredsOfDuePostsAtOnceSendEachOnce) {
  constexpr int kPosts = 300;
  const std::string folder = test::MakeTempDir("two-senders");
  const std::string path = folder + "/history.sqlite";
  std::vector<std::int64_t> ids;
  {
    auto history = OpenAt(path);
    ScheduledPosts scheduled(*history);
    for (int i = 0; i < kPosts; ++i)
      ids.push_back(scheduled.Schedule(Bluesky(), kAccount, kTexts, {}, kNow - i, LateSending::kAsk,
                                       kNow - 600));
  }
  // Inherited by both: each says it has the history open, and one byte
  // starts each once both have.
  int go[2], ready[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  const pid_t first = StartChild(path, folder + "/first", go[0], ready[1], false);
  const pid_t second = StartChild(path, folder + "/second", go[0], ready[1], true);
  close(go[0]);
  close(ready[1]);
  char readies[2];
  ASSERT_EQ(read(ready[0], readies, 1) + read(ready[0], readies + 1, 1), 2);
  close(ready[0]);
  ASSERT_EQ(write(go[1], "gg", 2), 2);
  close(go[1]);
  for (const pid_t child : {first, second}) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const auto byFirst = ReadIds(folder + "/first");
  const auto bySecond = ReadIds(folder + "/second");
  // Each post went to one of them only. (SQLite's wait for a busy file
  // polls, so the one that takes the file first often keeps it to the end;
  // the other still reads every post while it does.)
  std::multiset<std::int64_t> all(byFirst.begin(), byFirst.end());
  all.insert(bySecond.begin(), bySecond.end());
  EXPECT_EQ(all, std::multiset<std::int64_t>(ids.begin(), ids.end()));
  EXPECT_EQ(SendingKeys(path, "bluesky").size(), static_cast<std::size_t>(kPosts));
}

}  // namespace
}  // namespace quillbay
