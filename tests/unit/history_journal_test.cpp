// The journal's reading of the history: every post newest first in pages,
// filtered by words in any case, with each service's latest outcome, read
// through a connection of its own while another one writes.
#include "publishing/history_journal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "support/test_environment.h"

namespace quillbay {
namespace {

std::string NewHistoryFile(const std::string& hint) {
  return test::MakeTempDir(hint) + "/history.sqlite";
}

// Every post of the journal for `words`, read in pages of `limit`.
template <class Read>
std::vector<JournalPost> AllPages(Read&& read, const std::string& words, std::size_t limit) {
  std::vector<JournalPost> all;
  JournalQuery query{words, std::nullopt, limit};
  for (int pages = 0; pages < 1000; ++pages) {
    JournalPage page = read(query);
    EXPECT_LE(page.posts.size(), limit);
    for (JournalPost& post : page.posts) all.push_back(std::move(post));
    if (!page.next) return all;
    query.after = page.next;
  }
  ADD_FAILURE() << "the pages never end";
  return all;
}

std::vector<std::string> Titles(const std::vector<JournalPost>& posts) {
  std::vector<std::string> titles;
  for (const JournalPost& post : posts) titles.push_back(post.texts.title);
  return titles;
}

TEST(HistoryJournal, ListsEveryPostNewestFirstInPagesFromTheFileAndFromMemory) {
  const std::string path = NewHistoryFile("journal-order");
  auto onDisk = PostHistory::Open(path, nullptr);
  auto inMemory = PostHistory::OpenInMemory();
  // Added out of time order, two with the same second: the later added of
  // those comes first.
  const std::vector<std::pair<std::string, std::int64_t>> added = {
      {"b", 200}, {"a", 100}, {"e", 500}, {"c", 300}, {"d", 300}, {"f", 600}, {"g", 50}};
  for (PostHistory* history : {onDisk.get(), inMemory.get()})
    for (const auto& [title, time] : added)
      history->AddPost({"https://blog.example/" + title, title, "", ""}, time);
  const std::vector<std::string> newestFirst = {"f", "e", "d", "c", "b", "a", "g"};

  HistoryReader reader(path);
  for (const std::size_t limit : {1u, 2u, 3u, 7u, 100u}) {
    SCOPED_TRACE("pages of " + std::to_string(limit));
    const auto fromFile = [&](const JournalQuery& q) { return reader.Page(q); };
    const auto fromMemory = [&](const JournalQuery& q) { return inMemory->Journal(q); };
    EXPECT_EQ(Titles(AllPages(fromFile, "", limit)), newestFirst);
    EXPECT_EQ(Titles(AllPages(fromMemory, "", limit)), newestFirst);
  }
  const JournalPage first = reader.Page({"", std::nullopt, 2});
  ASSERT_EQ(first.posts.size(), 2u);
  EXPECT_EQ(first.posts[0].time, 600);
  EXPECT_EQ(first.posts[0].texts.url, "https://blog.example/f");
  ASSERT_TRUE(first.next);
  EXPECT_EQ(*first.next, (JournalCursor{500, first.posts[1].id}));
  EXPECT_FALSE(reader.Page({"", std::nullopt, 7}).next) << "a full last page said more follow";
}

TEST(HistoryJournal, FiltersByWordsOfAnyTextInAnyCaseCyrillicToo) {
  const std::string path = NewHistoryFile("journal-filter");
  auto history = PostHistory::Open(path, nullptr);
  history->AddPost({"https://blog.example/elka", "Ёлка во дворе", "Зимний пост", "зима"}, 1);
  history->AddPost({"https://blog.example/moscow", "Прогулка по Москве", "Осень", "город"}, 2);
  history->AddPost({"https://blog.example/street", "Die Straße", "Berlin", "Reise"}, 3);
  history->AddPost({"https://blog.example/sea", "Море", "МОСКВА далеко", "#лето"}, 4);

  struct Case {
    const char* words;
    std::vector<std::string> titles;  // newest first
  };
  const Case cases[] = {
      {"ёлка", {"Ёлка во дворе"}},
      {"ЁЛКА", {"Ёлка во дворе"}},
      {"москв", {"Море", "Прогулка по Москве"}},  // the title of one, the description of the other
      {"ПРОГУЛКА москве", {"Прогулка по Москве"}},  // every word, in any order of case
      {"прогулка море", {}},
      {"STRASSE", {"Die Straße"}},  // full folding: ß is ss
      {"BLOG.EXAMPLE/SEA", {"Море"}},
      {"#ЛЕТО", {"Море"}},
      {"ЗИМА", {"Ёлка во дворе"}},
      {"  ", {"Море", "Die Straße", "Прогулка по Москве", "Ёлка во дворе"}},
      {"нет такого", {}},
  };
  HistoryReader reader(path);
  const auto read = [&](const JournalQuery& q) { return reader.Page(q); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(Titles(AllPages(read, c.words, 1)), c.titles);
  }
}

TEST(HistoryJournal, GivesTheLatestOutcomeOfEachServiceOfAPost) {
  const std::string path = NewHistoryFile("journal-outcomes");
  auto history = PostHistory::Open(path, nullptr);
  const auto id = history->AddPost({"https://blog.example/a", "Пост", "", ""}, 10);
  const auto other = history->AddPost({"https://blog.example/b", "Другой", "", ""}, 20);
  history->Record(id, {"bluesky", OutcomeState::kSending, "", 11, "3jzfcijpj2z2a", "", "a.test"});
  history->Record(id, {"mastodon", OutcomeState::kFailed, "сервер не ответил", 12, "", "", "@a"});
  history->Record(other, {"mastodon", OutcomeState::kPosted, "", 21, "", "https://m.test/1", "@a"});
  history->Record(id, {"bluesky", OutcomeState::kPosted, "", 13, "3jzfcijpj2z2a",
                       "https://bsky.app/profile/a.test/post/3jzfcijpj2z2a", "a.test"});
  history->Record(id, {"telegram", OutcomeState::kUncertain, "ответ потерян", 14, "", "", "@ch"});
  history->Record(id, {"memori", OutcomeState::kOpened, "", 15, "", ""});
  history->Record(id, {"memori", OutcomeState::kFilled, "", 16, "", ""});

  HistoryReader reader(path);
  const auto read = reader.Post(id);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->texts.title, "Пост");
  ASSERT_EQ(read->outcomes.size(), 4u);
  const auto of = [&](std::string_view service) -> const ServiceOutcome& {
    for (const ServiceOutcome& outcome : read->outcomes)
      if (outcome.service == service) return outcome;
    throw std::runtime_error("no outcome of " + std::string(service));
  };
  EXPECT_EQ(of("bluesky").state, OutcomeState::kPosted);
  EXPECT_EQ(of("bluesky").time, 13);
  EXPECT_EQ(of("bluesky").link, "https://bsky.app/profile/a.test/post/3jzfcijpj2z2a");
  EXPECT_EQ(of("bluesky").account, "a.test");
  EXPECT_EQ(of("mastodon").state, OutcomeState::kFailed);  // the other post's success is its own
  EXPECT_EQ(of("mastodon").reason, "сервер не ответил");
  EXPECT_EQ(of("telegram").state, OutcomeState::kUncertain);
  EXPECT_EQ(of("telegram").account, "@ch");
  EXPECT_EQ(of("memori").state, OutcomeState::kFilled);
  EXPECT_FALSE(reader.Post(other + 100));

  // The page gives the same outcomes as the one post.
  const JournalPage page = reader.Page({"", std::nullopt, 10});
  ASSERT_EQ(page.posts.size(), 2u);
  EXPECT_EQ(page.posts[1].id, id);
  EXPECT_EQ(page.posts[1].outcomes.size(), 4u);
  ASSERT_EQ(page.posts[0].outcomes.size(), 1u);
  EXPECT_EQ(page.posts[0].outcomes[0].link, "https://m.test/1");
}

TEST(HistoryJournal, ReadsWhileAnotherConnectionWritesAndSeesWhatItCommits) {
  const std::string path = NewHistoryFile("journal-writer");
  auto history = PostHistory::Open(path, nullptr);
  history->AddPost({"https://blog.example/first", "первый", "", ""}, 1);
  HistoryReader reader(path);
  ASSERT_EQ(reader.Page({}).posts.size(), 1u);

  // A write under way, not committed: the reader reads past it at once and
  // does not see it.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer,
                         "BEGIN IMMEDIATE; INSERT INTO posts(url, title, description, tags, "
                         "created) VALUES('https://blog.example/second', 'второй', '', '', 2)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(Titles(reader.Page({}).posts), std::vector<std::string>{"первый"});
  ASSERT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(writer);
  EXPECT_EQ(Titles(reader.Page({}).posts), (std::vector<std::string>{"второй", "первый"}));

  // The history's own writes from another thread, the reader reading
  // meanwhile: every read succeeds and the reader ends with all of them.
  constexpr int kWritten = 300;
  std::atomic<bool> done = false;
  std::thread writing([&] {
    for (int i = 0; i < kWritten; ++i) {
      const auto id =
          history->AddPost({"https://blog.example/" + std::to_string(i), "пост", "", ""}, 100 + i);
      history->Record(id, {"mastodon", OutcomeState::kPosted, "", 100 + i, "", "https://m.test/"});
    }
    done = true;
  });
  std::size_t seen = 0;
  int reads = 0;
  while (!done || reads == 0) {
    const JournalPage page = reader.Page({"пост", std::nullopt, 1000});
    EXPECT_GE(page.posts.size(), seen) << "a read lost posts it had seen";
    seen = page.posts.size();
    ++reads;
  }
  writing.join();
  EXPECT_EQ(reader.Page({"пост", std::nullopt, 1000}).posts.size(), std::size_t{kWritten});
  EXPECT_GT(reads, 0);
}

TEST(HistoryJournal, AFileOfTheLastVersionIsReadAndGainsTheTimeIndex) {
  const std::string path = NewHistoryFile("journal-v2");
  PostHistory::Open(path, nullptr)->AddPost({"https://a.example/", "старый", "", ""}, 5);
  const auto exec = [&](const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  // As the version before kept it.
  exec("DROP INDEX posts_by_time; PRAGMA user_version=2");
  EXPECT_EQ(Titles(HistoryReader(path).Page({}).posts), std::vector<std::string>{"старый"});

  PostHistory::Open(path, nullptr).reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "EXPLAIN QUERY PLAN SELECT id FROM posts ORDER BY created DESC, id DESC "
                     "LIMIT 10",
                     -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_NE(
      std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))).find("posts_by_time"),
      std::string::npos)
      << "the journal's order sorts the whole table";
  sqlite3_finalize(s);
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), PostHistory::kSchemaVersion);
  sqlite3_finalize(s);
  sqlite3_close(db);
  EXPECT_EQ(Titles(HistoryReader(path).Page({}).posts), std::vector<std::string>{"старый"});
}

}  // namespace
}  // namespace quillbay
