#include "publishing/post_history.h"

#include <unistd.h>

#include <array>
#include <utility>

#include "common/app_error.h"
#include "common/file_replacement.h"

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
)sql";

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw AppError("history: " + what + ": " + sqlite3_errmsg(db));
}

Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) Fail(db, "prepare");
  return Statement(statement);
}

void Bind(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string Column(sqlite3_stmt* s, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, index)))
              : std::string();
}

void Execute(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, "update");
}

// Opens and checks the file; throws when it cannot be used as a history.
sqlite3* OpenChecked(const std::string& path) {
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(
      path.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
      nullptr);
  try {
    if (opened != SQLITE_OK) Fail(db, "open");
    sqlite3_busy_timeout(db, 2000);
    {
      const Statement check = Prepare(db, "PRAGMA quick_check");
      if (sqlite3_step(check.get()) != SQLITE_ROW || Column(check.get(), 0) != "ok")
        throw AppError("history: the file is damaged");
    }
    int found = 0;
    {
      const Statement version = Prepare(db, "PRAGMA user_version");
      if (sqlite3_step(version.get()) != SQLITE_ROW) Fail(db, "read the version");
      found = sqlite3_column_int(version.get(), 0);
    }
    if (found > PostHistory::kSchemaVersion)
      throw AppError("history: made by a newer version (schema " + std::to_string(found) + ")");
    // Only a file found usable is switched to WAL, which rewrites its header.
    Execute(db, "PRAGMA journal_mode=WAL");
    Execute(db, "BEGIN IMMEDIATE");
    // A file of the first version gains the outcomes' account.
    if (found == 1) Execute(db, "ALTER TABLE outcomes ADD COLUMN account TEXT NOT NULL DEFAULT ''");
    Execute(db, kSchema);
    Execute(db, ("PRAGMA user_version=" + std::to_string(PostHistory::kSchemaVersion)).c_str());
    Execute(db, "COMMIT");
    return db;
  } catch (...) {
    sqlite3_close_v2(db);
    throw;
  }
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
  try {
    return std::unique_ptr<PostHistory>(new PostHistory(OpenChecked(path), path));
  } catch (const AppError&) {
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
    return std::unique_ptr<PostHistory>(new PostHistory(OpenChecked(path), path));
  } catch (const AppError&) {
    return nullptr;
  }
}

std::unique_ptr<PostHistory> PostHistory::OpenInMemory() {
  return std::unique_ptr<PostHistory>(new PostHistory(OpenChecked(":memory:"), ""));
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
