// The history of posts in SQLite: outcomes per service and address, kept
// across openings; a file that cannot be used is set aside, not lost.
#include "publishing/post_history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "support/test_environment.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> SetAsideFiles(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("history.sqlite.bak-", 0) == 0)
      found.push_back(entry.path().string());
  return found;
}

TEST(PostHistory, KeepsTheLatestOutcomeOfEachServicePerAddressAcrossOpenings) {
  const std::string folder = test::MakeTempDir("history");
  const std::string path = folder + "/history.sqlite";
  const PostTexts first{"https://blog.example/a", "Заголовок", "Описание", "раз, два"};
  {
    std::string setAside;
    auto history = PostHistory::Open(path, &setAside);
    ASSERT_TRUE(history);
    EXPECT_TRUE(setAside.empty());
    const auto id = history->AddPost(first, 100);
    history->Record(id, {"vk", OutcomeState::kOpened, "", 101, "", ""});
    history->Record(id, {"bluesky", OutcomeState::kSending, "", 102, "3jzfcijpj2z2a", ""});
    history->Record(id, {"bluesky", OutcomeState::kPosted, "", 103, "3jzfcijpj2z2a",
                         "https://bsky.app/profile/a.test/post/3jzfcijpj2z2a"});
    const auto other = history->AddPost({"https://other.example/", "x", "", ""}, 104);
    history->Record(other, {"vk", OutcomeState::kFailed, "нет сети", 105, "", ""});
    EXPECT_EQ(history->FindPost(first), id);
    EXPECT_FALSE(history->FindPost({"https://blog.example/a", "другой", "", ""}));
  }
  std::string setAside;
  auto reopened = PostHistory::Open(path, &setAside);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(setAside.empty());
  const auto latest = reopened->LatestForAddress(first.url);
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest.at("vk").state, OutcomeState::kOpened);
  const ServiceOutcome& posted = latest.at("bluesky");
  EXPECT_EQ(posted.state, OutcomeState::kPosted);
  EXPECT_EQ(posted.time, 103);
  EXPECT_EQ(posted.recordKey, "3jzfcijpj2z2a");
  EXPECT_EQ(posted.link, "https://bsky.app/profile/a.test/post/3jzfcijpj2z2a");
  EXPECT_EQ(reopened->LatestForAddress("https://other.example/").at("vk").reason, "нет сети");
  EXPECT_TRUE(reopened->LatestForAddress("https://none.example/").empty());

  // WAL, and the schema's version in the file.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
  sqlite3_finalize(s);
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), PostHistory::kSchemaVersion);
  sqlite3_finalize(s);
  sqlite3_close(db);
}

TEST(PostHistory, AFileThatCannotBeUsedIsSetAsideAndANewOneStarted) {
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"not a database",
       [](const std::string& path) { std::ofstream(path) << "это не база данных, а текст"; }},
      {"a newer schema",
       [](const std::string& path) {
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE t(x); PRAGMA user_version=7", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"a damaged database",
       [](const std::string& path) {
         {
           auto history = PostHistory::Open(path, nullptr);
           for (int i = 0; i < 200; ++i)
             history->AddPost(
                 {"https://x.example/" + std::to_string(i), std::string(300, 'x'), "", ""}, i);
         }
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(4096);
         file << std::string(3000, '\x5A');
       }},
  };
  for (const Case& c : cases) {
    const std::string folder = test::MakeTempDir("history-bad");
    const std::string path = folder + "/history.sqlite";
    c.make(path);
    const std::string before = Slurp(path);
    std::string setAside;
    auto history = PostHistory::Open(path, &setAside);
    ASSERT_TRUE(history) << c.what;
    ASSERT_FALSE(setAside.empty()) << c.what;
    EXPECT_EQ(SetAsideFiles(folder), std::vector<std::string>{setAside}) << c.what;
    EXPECT_TRUE(Slurp(setAside) == before) << c.what << ": the set-aside file differs";
    const auto id = history->AddPost({"https://y.example/", "t", "", ""}, 1);
    history->Record(id, {"bluesky", OutcomeState::kPosted, "", 2, "k", "l"});
    EXPECT_EQ(history->LatestForAddress("https://y.example/").size(), 1u) << c.what;
  }
}

TEST(PostHistory, AFileOfTheFirstVersionKeepsItsOutcomesAndGainsTheirAccount) {
  const std::string path = test::MakeTempDir("history-v1") + "/history.sqlite";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* v1 =
        "CREATE TABLE posts (id INTEGER PRIMARY KEY, url TEXT NOT NULL, title TEXT NOT NULL, "
        "description TEXT NOT NULL, tags TEXT NOT NULL, created INTEGER NOT NULL);"
        "CREATE TABLE outcomes (id INTEGER PRIMARY KEY, post_id INTEGER NOT NULL, "
        "service TEXT NOT NULL, state TEXT NOT NULL, reason TEXT NOT NULL, at INTEGER NOT NULL, "
        "record_key TEXT NOT NULL, link TEXT NOT NULL);"
        "INSERT INTO posts VALUES (1, 'https://a.example/', 't', 'd', '', 5);"
        "INSERT INTO outcomes VALUES (1, 1, 'bluesky', 'sending', '', 6, '3jzfcijpj2z2a', '');"
        "PRAGMA user_version=1;";
    ASSERT_EQ(sqlite3_exec(db, v1, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  std::string setAside;
  auto history = PostHistory::Open(path, &setAside);
  ASSERT_TRUE(history);
  EXPECT_TRUE(setAside.empty()) << "a file of the first version was set aside";
  const ServiceOutcome kept = history->LatestForAddress("https://a.example/").at("bluesky");
  EXPECT_EQ(kept.state, OutcomeState::kSending);
  EXPECT_EQ(kept.recordKey, "3jzfcijpj2z2a");
  EXPECT_EQ(kept.account, "");
  history->Record(1, {"telegram", OutcomeState::kUncertain, "lost", 7, "", "", "@channel_name"});
  history.reset();

  const auto reopened = PostHistory::Open(path, nullptr);
  const ServiceOutcome uncertain = reopened->LatestForAddress("https://a.example/").at("telegram");
  EXPECT_EQ(uncertain.state, OutcomeState::kUncertain);
  EXPECT_EQ(uncertain.account, "@channel_name");
  EXPECT_EQ(OutcomeStateName(OutcomeState::kUncertain), "uncertain");
}

TEST(PostHistory, AFolderThatCannotBeWrittenGivesNoHistory) {
  std::string setAside;
  EXPECT_FALSE(PostHistory::Open("/proc/no-such-folder/history.sqlite", &setAside));
  EXPECT_TRUE(setAside.empty());
}

}  // namespace
}  // namespace quillbay
