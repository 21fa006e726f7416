// The history of posts in SQLite: outcomes per service and address, kept
// across openings; a file that cannot be used is set aside, not lost.
#include "publishing/post_history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "support/history_lock.h"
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

// A history with a post under way on two networks, as a lost answer leaves
// it: what a busy file must not lose.
void WriteUnderWay(const std::string& path) {
  auto history = PostHistory::Open(path, nullptr);
  ASSERT_TRUE(history);
  const auto id = history->AddPost({"https://a.example/", "t", "", ""}, 1);
  history->Record(id, {"bluesky", OutcomeState::kSending, "", 2, "3jzfcijpj2z2a", ""});
  history->Record(id, {"telegram", OutcomeState::kUncertain, "lost", 3, "", "", "@channel_name"});
}

void ExpectUnderWay(const PostHistory& history) {
  const auto latest = history.LatestForAddress("https://a.example/");
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest.at("bluesky").state, OutcomeState::kSending);
  EXPECT_EQ(latest.at("bluesky").recordKey, "3jzfcijpj2z2a");
  EXPECT_EQ(latest.at("telegram").state, OutcomeState::kUncertain);
}

void SetJournalMode(const std::string& path, const char* mode) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, (std::string("PRAGMA journal_mode=") + mode).c_str(), nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

TEST(PostHistory, AFileHeldByAnotherConnectionIsKeptAsItIsNotSetAside) {
  struct Case {
    const char* what;
    const char* journal;  // of the file
    const char* begin;    // what the other connection holds
    bool readable;        // the outcomes can be read while it holds it
    bool readOnly;        // the history takes no write even once it lets go
  };
  const Case cases[] = {
      // Readers go on beside a writer in WAL, and this version needs no
      // writing to open: writes wait, and fail, only while it holds it.
      {"a writer, WAL", "WAL", "BEGIN IMMEDIATE", true, false},
      // The switch to WAL waits for the writer in vain: read-only.
      {"a writer, a rollback journal", "DELETE", "BEGIN IMMEDIATE", true, true},
      // Not even a reader gets in: nothing is known for the run.
      {"an exclusive lock, a rollback journal", "DELETE", "BEGIN EXCLUSIVE", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = test::MakeTempDir("history-busy");
    const std::string path = folder + "/history.sqlite";
    WriteUnderWay(path);
    SetJournalMode(path, c.journal);
    test::HistoryLock other(path, c.begin);
    ASSERT_TRUE(other.Held());
    const std::string before = Slurp(path);
    const bool wal = std::string(c.journal) == "WAL";
    if (wal) {
      ASSERT_TRUE(fs::exists(path + "-wal"));
      ASSERT_TRUE(fs::exists(path + "-shm"));
    }
    {
      std::string setAside;
      auto history = PostHistory::Open(path, &setAside);
      ASSERT_TRUE(history);
      EXPECT_TRUE(setAside.empty()) << setAside;
      EXPECT_TRUE(SetAsideFiles(folder).empty());
      if (c.readable)
        ExpectUnderWay(*history);
      else
        EXPECT_TRUE(history->LatestForAddress("https://a.example/").empty());
      EXPECT_EQ(history->ReadOnly(), c.readOnly);
      // Nothing goes into it while the other holds it: a post is refused.
      try {
        history->AddPost({"https://b.example/", "t", "", ""}, 4);
        ADD_FAILURE() << "a post was added";
      } catch (const HistoryError& e) {
        EXPECT_EQ(e.code(), c.readOnly ? SQLITE_READONLY : SQLITE_BUSY) << e.what();
      }
    }
    EXPECT_TRUE(Slurp(path) == before) << "the file changed";
    if (wal) {
      EXPECT_TRUE(fs::exists(path + "-wal")) << "the other connection's journal is there";
      EXPECT_TRUE(fs::exists(path + "-shm"));
    }
    other.Release();
    std::string setAside;
    auto after = PostHistory::Open(path, &setAside);
    ASSERT_TRUE(after);
    EXPECT_TRUE(setAside.empty());
    EXPECT_FALSE(after->ReadOnly());
    ExpectUnderWay(*after);
    EXPECT_TRUE(SetAsideFiles(folder).empty());
  }
}

TEST(PostHistory, ADamagedFileThatAnotherConnectionHoldsIsNotSetAside) {
  const std::string folder = test::MakeTempDir("history-damaged-held");
  const std::string path = folder + "/history.sqlite";
  {
    auto history = PostHistory::Open(path, nullptr);
    for (int i = 0; i < 200; ++i)
      history->AddPost({"https://x.example/" + std::to_string(i), std::string(300, 'x'), "", ""},
                       i);
  }
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096);
    file << std::string(3000, '\x5A');
  }
  const std::string before = Slurp(path);
  test::HistoryLock other(path);
  ASSERT_TRUE(other.Held());
  std::string setAside;
  auto history = PostHistory::Open(path, &setAside);
  ASSERT_TRUE(history) << "a history that takes nothing";
  EXPECT_TRUE(setAside.empty()) << setAside;
  EXPECT_TRUE(SetAsideFiles(folder).empty());
  EXPECT_TRUE(history->ReadOnly());
  EXPECT_THROW(history->AddPost({"https://b.example/", "t", "", ""}, 1), HistoryError);
  history.reset();
  EXPECT_TRUE(Slurp(path) == before) << "the file changed";
  EXPECT_TRUE(fs::exists(path + "-shm")) << "the other connection's files are there";
}

TEST(PostHistory, AFolderThatCannotBeWrittenGivesNoHistory) {
  std::string setAside;
  EXPECT_FALSE(PostHistory::Open("/proc/no-such-folder/history.sqlite", &setAside));
  EXPECT_TRUE(setAside.empty());
}

}  // namespace
}  // namespace quillbay
