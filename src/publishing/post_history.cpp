#include "publishing/post_history.h"

#include <unistd.h>

#include <array>
#include <iostream>
#include <utility>

#include "common/app_error.h"
#include "common/file_replacement.h"
#include "publishing/history_sql.h"

namespace quillbay {
namespace {

constexpr std::array<std::pair<OutcomeState, std::string_view>, 6> kStateNames = {{
    {OutcomeState::kOpened, "opened"},
    {OutcomeState::kFilled, "filled"},
    {OutcomeState::kSending, "sending"},
    {OutcomeState::kPosted, "posted"},
    {OutcomeState::kFailed, "failed"},
    {OutcomeState::kUncertain, "uncertain"},
}};

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS posts (
  id INTEGER PRIMARY KEY,
  url TEXT NOT NULL,
  title TEXT NOT NULL,
  description TEXT NOT NULL,
  tags TEXT NOT NULL,
  created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS posts_by_url ON posts(url);
CREATE INDEX IF NOT EXISTS posts_by_time ON posts(created);
CREATE TABLE IF NOT EXISTS outcomes (
  id INTEGER PRIMARY KEY,
  post_id INTEGER NOT NULL REFERENCES posts(id),
  service TEXT NOT NULL,
  state TEXT NOT NULL,
  reason TEXT NOT NULL,
  at INTEGER NOT NULL,
  record_key TEXT NOT NULL,
  link TEXT NOT NULL,
  account TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS outcomes_by_post ON outcomes(post_id);
CREATE TABLE IF NOT EXISTS watched_blogs (
  blog TEXT PRIMARY KEY,
  feed TEXT NOT NULL,
  etag TEXT NOT NULL,
  last_modified TEXT NOT NULL,
  checked INTEGER NOT NULL,
  error TEXT NOT NULL,
  read_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS feed_entries (
  blog TEXT NOT NULL,
  entry_id TEXT NOT NULL,
  state TEXT NOT NULL,
  url TEXT NOT NULL,
  title TEXT NOT NULL,
  description TEXT NOT NULL,
  tags TEXT NOT NULL,
  seen INTEGER NOT NULL,
  PRIMARY KEY (blog, entry_id)
);
CREATE TABLE IF NOT EXISTS scheduled (
  id INTEGER PRIMARY KEY,
  url TEXT NOT NULL,
  title TEXT NOT NULL,
  description TEXT NOT NULL,
  tags TEXT NOT NULL,
  edits TEXT NOT NULL,
  service TEXT NOT NULL,
  server TEXT NOT NULL,
  account TEXT NOT NULL,
  sign_in_server TEXT NOT NULL,
  app_id TEXT NOT NULL,
  history_account TEXT NOT NULL,
  due INTEGER NOT NULL,
  late TEXT NOT NULL,
  record_key TEXT NOT NULL,
  state TEXT NOT NULL,
  claimed_at INTEGER NOT NULL DEFAULT 0,
  reason TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS scheduled_by_state ON scheduled(state, due);
CREATE TABLE IF NOT EXISTS thread_keys (
  first_key TEXT NOT NULL,
  part INTEGER NOT NULL,
  record_key TEXT NOT NULL,
  PRIMARY KEY (first_key, part)
);
)sql";

using namespace history_sql;

void Execute(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, "update");
}

// Opens and checks the file; throws when it cannot be used as a history.
// Read-only, a file of this version is only read.
sqlite3* OpenChecked(const std::string& path, bool readOnly) {
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(
      path.c_str(), &db,
      (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
          SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
      nullptr);
  try {
    if (opened != SQLITE_OK) {
      if (!db) throw HistoryError("history: open: out of memory", SQLITE_NOMEM);
      Fail(db, "open");
    }
    // Another program writing in it is waited for, this long at a time.
    sqlite3_busy_timeout(db, 2000);
    {
      const Statement check = Prepare(db, "PRAGMA quick_check");
      if (sqlite3_step(check.get()) != SQLITE_ROW) Fail(db, "check");
      if (Column(check.get(), 0) != "ok")
        throw HistoryError("history: the file is damaged", SQLITE_CORRUPT);
    }
    int found = 0;
    {
      const Statement version = Prepare(db, "PRAGMA user_version");
      if (sqlite3_step(version.get()) != SQLITE_ROW) Fail(db, "read the version");
      found = sqlite3_column_int(version.get(), 0);
    }
    if (found > PostHistory::kSchemaVersion)
      throw HistoryError("history: made by a newer version (schema " + std::to_string(found) + ")",
                         HistoryError::kNewerSchema);
    if (readOnly) {
      if (found != PostHistory::kSchemaVersion)
        throw HistoryError("history: read-only, and of an older version", SQLITE_READONLY);
      return db;
    }
    // Only a file found usable is switched to WAL, which rewrites its header.
    Execute(db, "PRAGMA journal_mode=WAL");
    // A file of this version is not written to on opening: another program
    // may be writing in it, and this one waits only when it posts.
    if (found != PostHistory::kSchemaVersion) {
      Execute(db, "BEGIN IMMEDIATE");
      // A file of the first version gains the outcomes' account.
      if (found == 1)
        Execute(db, "ALTER TABLE outcomes ADD COLUMN account TEXT NOT NULL DEFAULT ''");
      Execute(db, kSchema);
      Execute(db, ("PRAGMA user_version=" + std::to_string(PostHistory::kSchemaVersion)).c_str());
      Execute(db, "COMMIT");
    }
    return db;
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
}

// Only what SQLite itself finds unreadable as a history is damage; a busy
// file, a full disk or an error of the disk is not, and is kept as it is.
bool Damaged(int code) {
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == HistoryError::kNewerSchema;
}

// Whether another connection, of this process or another, holds the file:
// it is in use, not damaged, and is never moved from under it.
bool HeldElsewhere(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    return false;
  }
  const int begun = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  if (begun == SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  const int code = sqlite3_extended_errcode(db) & 0xff;
  sqlite3_close_v2(db);
  return begun != SQLITE_OK && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

// A history that holds nothing and takes nothing, for a file that is there
// but cannot be opened: every write fails, as the file's would.
sqlite3* OpenRefusing() {
  sqlite3* db = OpenChecked(":memory:", false);
  sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
  return db;
}

}  // namespace

std::string_view OutcomeStateName(OutcomeState state) {
  for (const auto& [value, name] : kStateNames)
    if (value == state) return name;
  return "opened";
}

std::optional<OutcomeState> OutcomeStateFromName(std::string_view name) {
  for (const auto& [value, known] : kStateNames)
    if (known == name) return value;
  return std::nullopt;
}

std::unique_ptr<PostHistory> PostHistory::Open(const std::string& path, std::string* setAside) {
  int code = SQLITE_OK;
  try {
    return std::unique_ptr<PostHistory>(new PostHistory(OpenChecked(path, false), path));
  } catch (const HistoryError& e) {
    code = e.code();
    std::cerr << path << ": " << e.what() << '\n';
  }
  const bool there = access(path.c_str(), F_OK) == 0;
  if (!there && !Damaged(code)) return nullptr;
  if (!Damaged(code) || HeldElsewhere(path)) {
    try {
      auto history = std::unique_ptr<PostHistory>(new PostHistory(OpenChecked(path, true), path));
      std::cerr << path << ": the history is read-only for this run\n";
      return history;
    } catch (const HistoryError& e) {
      std::cerr << path << ": " << e.what() << "; the history is not used in this run\n";
    }
    return std::unique_ptr<PostHistory>(new PostHistory(OpenRefusing(), path, true));
  }
  // Kept under a new name, with its journal files, and a new one begun.
  std::string kept;
  if (!KeepCopy(path, nullptr, &kept)) return nullptr;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string part = path + suffix;
    if (*suffix != '\0' && access(part.c_str(), F_OK) == 0) {
      std::string keptPart;
      KeepCopy(part, nullptr, &keptPart);
    }
    unlink(part.c_str());
  }
  if (setAside) *setAside = kept;
  try {
    return std::unique_ptr<PostHistory>(new PostHistory(OpenChecked(path, false), path));
  } catch (const HistoryError&) {
    return nullptr;
  }
}

std::unique_ptr<PostHistory> PostHistory::OpenInMemory() {
  return std::unique_ptr<PostHistory>(new PostHistory(OpenChecked(":memory:", false), ""));
}

PostHistory::~PostHistory() { sqlite3_close_v2(db_); }

std::int64_t PostHistory::AddPost(const PostTexts& texts, std::int64_t time) {
  const Statement s = Prepare(
      db_, "INSERT INTO posts(url, title, description, tags, created) VALUES(?, ?, ?, ?, ?)");
  Bind(s.get(), 1, texts.url);
  Bind(s.get(), 2, texts.title);
  Bind(s.get(), 3, texts.description);
  Bind(s.get(), 4, texts.tags);
  sqlite3_bind_int64(s.get(), 5, time);
  if (sqlite3_step(s.get()) != SQLITE_DONE) Fail(db_, "add a post");
  return sqlite3_last_insert_rowid(db_);
}

std::optional<std::int64_t> PostHistory::FindPost(const PostTexts& texts) const {
  const Statement s =
      Prepare(db_,
              "SELECT id FROM posts WHERE url = ? AND title = ? AND description = ? "
              "AND tags = ? ORDER BY id DESC LIMIT 1");
  Bind(s.get(), 1, texts.url);
  Bind(s.get(), 2, texts.title);
  Bind(s.get(), 3, texts.description);
  Bind(s.get(), 4, texts.tags);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(s.get(), 0);
}

void PostHistory::Record(std::int64_t postId, const ServiceOutcome& outcome) {
  const Statement s = Prepare(db_,
                              "INSERT INTO outcomes(post_id, service, state, reason, at, "
                              "record_key, link, account) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
  sqlite3_bind_int64(s.get(), 1, postId);
  Bind(s.get(), 2, outcome.service);
  Bind(s.get(), 3, OutcomeStateName(outcome.state));
  Bind(s.get(), 4, outcome.reason);
  sqlite3_bind_int64(s.get(), 5, outcome.time);
  Bind(s.get(), 6, outcome.recordKey);
  Bind(s.get(), 7, outcome.link);
  Bind(s.get(), 8, outcome.account);
  if (sqlite3_step(s.get()) != SQLITE_DONE) Fail(db_, "record an outcome");
}

void PostHistory::KeepThreadKeys(std::string_view firstKey, const std::vector<std::string>& keys) {
  Execute(db_, "SAVEPOINT thread_keys");
  try {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const Statement s = Prepare(
          db_, "INSERT OR REPLACE INTO thread_keys(first_key, part, record_key) VALUES(?, ?, ?)");
      Bind(s.get(), 1, firstKey);
      sqlite3_bind_int64(s.get(), 2, static_cast<sqlite3_int64>(i + 2));
      Bind(s.get(), 3, keys[i]);
      if (sqlite3_step(s.get()) != SQLITE_DONE) Fail(db_, "keep a thread's keys");
    }
    Execute(db_, "RELEASE thread_keys");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK TO thread_keys; RELEASE thread_keys", nullptr, nullptr, nullptr);
    throw;
  }
}

std::vector<std::string> PostHistory::ThreadKeys(std::string_view firstKey) const {
  const Statement s =
      Prepare(db_, "SELECT part, record_key FROM thread_keys WHERE first_key = ? ORDER BY part");
  Bind(s.get(), 1, firstKey);
  std::vector<std::string> keys;
  // Only an unbroken run from the second post counts: a gap would put a
  // key at the wrong post.
  while (sqlite3_step(s.get()) == SQLITE_ROW &&
         sqlite3_column_int64(s.get(), 0) == static_cast<sqlite3_int64>(keys.size() + 2))
    keys.push_back(Column(s.get(), 1));
  return keys;
}

std::map<std::string, ServiceOutcome> PostHistory::LatestForAddress(std::string_view url) const {
  const Statement s =
      Prepare(db_,
              "SELECT o.service, o.state, o.reason, o.at, o.record_key, o.link, o.account "
              "FROM outcomes o JOIN posts p ON p.id = o.post_id "
              "WHERE p.url = ? ORDER BY o.id");
  Bind(s.get(), 1, url);
  std::map<std::string, ServiceOutcome> latest;
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    const auto state = OutcomeStateFromName(Column(s.get(), 1));
    if (!state) continue;  // a state of a newer program
    ServiceOutcome outcome{Column(s.get(), 0), *state,
                           Column(s.get(), 2), sqlite3_column_int64(s.get(), 3),
                           Column(s.get(), 4), Column(s.get(), 5),
                           Column(s.get(), 6)};
    latest[outcome.service] = std::move(outcome);
  }
  return latest;
}

}  // namespace quillbay
