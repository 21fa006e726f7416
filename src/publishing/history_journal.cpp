#include "publishing/history_journal.h"

#include <unicode/unistr.h>

#include <map>
#include <utility>

#include "publishing/history_sql.h"

namespace quillbay {
namespace {

using namespace history_sql;

std::string_view ColumnView(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)))
              : std::string_view();
}

std::vector<std::string> FoldedWords(std::string_view words) {
  std::vector<std::string> found;
  const std::string folded = FoldedForSearch(words);
  std::size_t start = 0;
  while (start < folded.size()) {
    const std::size_t end = folded.find_first_of(" \t\r\n", start);
    const std::size_t stop = end == std::string::npos ? folded.size() : end;
    if (stop > start) found.push_back(folded.substr(start, stop - start));
    start = stop + 1;
  }
  return found;
}

// holds_words(url, title, description, tags): whether the post's texts,
// folded, hold every word of the query (the function's user data). SQLite's
// own LIKE and lower() fold ASCII letters only, so Cyrillic is folded here.
void HoldsWords(sqlite3_context* context, int count, sqlite3_value** values) {
  const auto* words = static_cast<const std::vector<std::string>*>(sqlite3_user_data(context));
  std::string texts;
  for (int i = 0; i < count; ++i) {
    texts += ColumnView(values[i]);
    texts += '\n';
  }
  const std::string folded = FoldedForSearch(texts);
  for (const std::string& word : *words)
    if (folded.find(word) == std::string::npos) {
      sqlite3_result_int(context, 0);
      return;
    }
  sqlite3_result_int(context, 1);
}

int SchemaVersion(sqlite3* db) {
  const Statement version = Prepare(db, "PRAGMA user_version");
  if (sqlite3_step(version.get()) != SQLITE_ROW) Fail(db, "read the version");
  return sqlite3_column_int(version.get(), 0);
}

// The latest outcome of each service of every post of `posts`, read with
// one statement bound anew per post.
void ReadOutcomes(sqlite3* db, std::vector<JournalPost>& posts) {
  // Outcomes of the first schema name no account.
  const Statement s =
      Prepare(db, std::string("SELECT service, state, reason, at, record_key, link, ") +
                      (SchemaVersion(db) >= 2 ? "account" : "''") +
                      " FROM outcomes WHERE post_id = ? ORDER BY id");
  for (JournalPost& post : posts) {
    sqlite3_reset(s.get());
    sqlite3_bind_int64(s.get(), 1, post.id);
    std::map<std::string, ServiceOutcome> latest;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(s.get())) == SQLITE_ROW) {
      const auto state = OutcomeStateFromName(Column(s.get(), 1));
      if (!state) continue;  // a state of a newer program
      ServiceOutcome outcome{Column(s.get(), 0), *state,
                             Column(s.get(), 2), sqlite3_column_int64(s.get(), 3),
                             Column(s.get(), 4), Column(s.get(), 5),
                             Column(s.get(), 6)};
      latest[outcome.service] = std::move(outcome);
    }
    if (stepped != SQLITE_DONE) Fail(db, "read the outcomes");
    post.outcomes.clear();
    for (auto& [service, outcome] : latest) post.outcomes.push_back(std::move(outcome));
  }
}

JournalPost PostOfRow(sqlite3_stmt* s) {
  return {sqlite3_column_int64(s, 0),
          sqlite3_column_int64(s, 1),
          {Column(s, 2), Column(s, 3), Column(s, 4), Column(s, 5)},
          {}};
}

}  // namespace

std::string FoldedForSearch(std::string_view text) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int>(text.size())));
  std::string folded;
  unicode.foldCase().toUTF8String(folded);
  return folded;
}

JournalPage ReadJournalPage(sqlite3* db, const JournalQuery& query) {
  const std::vector<std::string> words = FoldedWords(query.words);
  // The words go with the function rather than as an argument, so they are
  // folded once per page, not once per post.
  if (!words.empty() &&
      sqlite3_create_function_v2(db, "holds_words", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                 const_cast<std::vector<std::string>*>(&words), &HoldsWords,
                                 nullptr, nullptr, nullptr) != SQLITE_OK)
    Fail(db, "define the filter");
  std::string sql = "SELECT id, created, url, title, description, tags FROM posts WHERE 1";
  if (query.after) sql += " AND (created, id) < (?1, ?2)";
  if (!words.empty()) sql += " AND holds_words(url, title, description, tags)";
  sql += " ORDER BY created DESC, id DESC LIMIT ?3";
  JournalPage page;
  {
    // A read transaction of its own: the page and its outcomes come from one
    // state of the file, whatever the writer commits meanwhile.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, "begin");
    struct EndRead {
      sqlite3* db;
      ~EndRead() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
    } endRead{db};
    const Statement s = Prepare(db, sql);
    if (query.after) {
      sqlite3_bind_int64(s.get(), 1, query.after->time);
      sqlite3_bind_int64(s.get(), 2, query.after->id);
    }
    // One more than the page, to know whether another follows.
    sqlite3_bind_int64(s.get(), 3, static_cast<sqlite3_int64>(query.limit) + 1);
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(s.get())) == SQLITE_ROW) {
      if (page.posts.size() == query.limit) {
        page.next = JournalCursor{page.posts.back().time, page.posts.back().id};
        break;
      }
      page.posts.push_back(PostOfRow(s.get()));
    }
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) Fail(db, "read the posts");
    ReadOutcomes(db, page.posts);
  }
  return page;
}

std::optional<JournalPost> ReadJournalPost(sqlite3* db, std::int64_t postId) {
  const Statement s =
      Prepare(db, "SELECT id, created, url, title, description, tags FROM posts WHERE id = ?");
  sqlite3_bind_int64(s.get(), 1, postId);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  std::vector<JournalPost> posts{PostOfRow(s.get())};
  ReadOutcomes(db, posts);
  return std::move(posts.front());
}

HistoryReader::HistoryReader(const std::string& path) {
  const int opened =
      sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (opened != SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    const int code = db_ ? sqlite3_extended_errcode(db_) & 0xff : SQLITE_NOMEM;
    sqlite3_close_v2(db_);
    throw HistoryError("history: open to read: " + why, code);
  }
  // A writer that holds the file while it checkpoints is waited for.
  sqlite3_busy_timeout(db_, 2000);
  try {
    if (SchemaVersion(db_) > PostHistory::kSchemaVersion)
      throw HistoryError("history: made by a newer version", HistoryError::kNewerSchema);
  } catch (...) {
    sqlite3_close_v2(db_);
    throw;
  }
}

HistoryReader::~HistoryReader() { sqlite3_close_v2(db_); }

JournalPage PostHistory::Journal(const JournalQuery& query) const {
  return ReadJournalPage(db_, query);
}

std::optional<JournalPost> PostHistory::JournalEntry(std::int64_t postId) const {
  return ReadJournalPost(db_, postId);
}

}  // namespace quillbay
