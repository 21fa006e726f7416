// A thread's record keys are kept in the history before anything is sent,
// outlive the program, and are the ones a next try goes on under.
#include "publishing/thread_keys.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "networks/bluesky/bluesky_network.h"
#include "support/test_environment.h"

namespace quillbay {
namespace {

// A history file as the version before threads made it, with a post under
// way.
void WriteSecondVersion(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const char* v2 =
      "CREATE TABLE posts (id INTEGER PRIMARY KEY, url TEXT NOT NULL, title TEXT NOT NULL, "
      "description TEXT NOT NULL, tags TEXT NOT NULL, created INTEGER NOT NULL);"
      "CREATE INDEX posts_by_url ON posts(url);"
      "CREATE TABLE outcomes (id INTEGER PRIMARY KEY, post_id INTEGER NOT NULL REFERENCES "
      "posts(id), service TEXT NOT NULL, state TEXT NOT NULL, reason TEXT NOT NULL, at INTEGER "
      "NOT NULL, record_key TEXT NOT NULL, link TEXT NOT NULL, account TEXT NOT NULL DEFAULT '');"
      "CREATE INDEX outcomes_by_post ON outcomes(post_id);"
      "INSERT INTO posts VALUES (1, 'https://a.example/', 't', 'd', '', 5);"
      "INSERT INTO outcomes VALUES (1, 1, 'bluesky', 'sending', '', 6, '3jzfcijpj2z2a', '', '');"
      "PRAGMA user_version=2;";
  ASSERT_EQ(sqlite3_exec(db, v2, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(ThreadKeys, AFileOfTheVersionBeforeKeepsItsOutcomesAndTakesAThreadsKeys) {
  const std::string path = test::MakeTempDir("history-v2") + "/history.sqlite";
  WriteSecondVersion(path);
  const BlueskyNetwork bluesky;
  std::vector<std::string> keys;
  {
    std::string setAside;
    auto history = PostHistory::Open(path, &setAside);
    ASSERT_TRUE(history);
    EXPECT_TRUE(setAside.empty()) << "a file of the version before was set aside";
    EXPECT_FALSE(history->ReadOnly());
    const ServiceOutcome kept = history->LatestForAddress("https://a.example/").at("bluesky");
    EXPECT_EQ(kept.state, OutcomeState::kSending);
    EXPECT_EQ(kept.recordKey, "3jzfcijpj2z2a");
    const auto made = KeepThreadKeys(history.get(), bluesky, {"3jzfcijpj2z2a", false}, 3);
    ASSERT_TRUE(made);
    keys = *made;
  }
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], "3jzfcijpj2z2a");
  EXPECT_TRUE(bluesky.IsItsKey(keys[1]) && bluesky.IsItsKey(keys[2]));
  EXPECT_NE(keys[1], keys[2]);

  // The next run, left with the first key by the try before, goes on under
  // the same keys, and makes one more for a post the thread gained.
  auto reopened = PostHistory::Open(path, nullptr);
  ASSERT_TRUE(reopened);
  const auto again = KeepThreadKeys(reopened.get(), bluesky, {"3jzfcijpj2z2a", true}, 4);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->size(), 4u);
  EXPECT_EQ(std::vector<std::string>(again->begin(), again->begin() + 3), keys);
  EXPECT_EQ(reopened->ThreadKeys("3jzfcijpj2z2a"),
            std::vector<std::string>(again->begin() + 1, again->end()));
  // A first key that is new has nothing kept under it: new keys.
  const auto fresh = KeepThreadKeys(reopened.get(), bluesky, {bluesky.NewKey(), false}, 2);
  ASSERT_TRUE(fresh);
  EXPECT_NE((*fresh)[1], keys[1]);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), 3);
  sqlite3_finalize(s);
  sqlite3_close(db);
}

}  // namespace
}  // namespace quillbay
