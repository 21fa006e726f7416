#include <array>
#include <utility>

#include "publishing/history_sql.h"
#include "publishing/post_history.h"

namespace quillbay {
namespace {

constexpr std::array<std::pair<SeenEntry::State, std::string_view>, 3> kSeenStateNames = {{
    {SeenEntry::State::kKnown, "known"},
    {SeenEntry::State::kAnnounced, "announced"},
    {SeenEntry::State::kNotAnnounced, "not announced"},
}};

std::string_view SeenStateName(SeenEntry::State state) {
  for (const auto& [value, name] : kSeenStateNames)
    if (value == state) return name;
  return "known";
}

using namespace history_sql;

void Step(sqlite3* db, sqlite3_stmt* s, const char* what) {
  if (sqlite3_step(s) != SQLITE_DONE) Fail(db, what);
}

}  // namespace

std::optional<WatchedBlog> PostHistory::Watched(std::string_view blog) const {
  const Statement s =
      Prepare(db_,
              "SELECT feed, etag, last_modified, checked, error, read_at FROM watched_blogs "
              "WHERE blog = ?");
  Bind(s.get(), 1, blog);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  return WatchedBlog{std::string(blog),
                     Column(s.get(), 0),
                     Column(s.get(), 1),
                     Column(s.get(), 2),
                     sqlite3_column_int64(s.get(), 3),
                     Column(s.get(), 4),
                     sqlite3_column_int64(s.get(), 5)};
}

std::set<std::string> PostHistory::SeenEntryIds(std::string_view blog) const {
  const Statement s = Prepare(db_, "SELECT entry_id FROM feed_entries WHERE blog = ?");
  Bind(s.get(), 1, blog);
  std::set<std::string> ids;
  while (sqlite3_step(s.get()) == SQLITE_ROW) ids.insert(Column(s.get(), 0));
  return ids;
}

void PostHistory::KeepFeedCheck(const WatchedBlog& blog, const std::vector<SeenEntry>& seen) {
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    Fail(db_, "begin");
  try {
    const Statement state =
        Prepare(db_,
                "INSERT OR REPLACE INTO watched_blogs(blog, feed, etag, "
                "last_modified, checked, error, read_at) VALUES(?, ?, ?, ?, ?, ?, ?)");
    Bind(state.get(), 1, blog.blog);
    Bind(state.get(), 2, blog.feed);
    Bind(state.get(), 3, blog.etag);
    Bind(state.get(), 4, blog.lastModified);
    sqlite3_bind_int64(state.get(), 5, blog.checked);
    Bind(state.get(), 6, blog.error);
    sqlite3_bind_int64(state.get(), 7, blog.read);
    Step(db_, state.get(), "keep the watched blog");
    // An entry once seen keeps its first state: seen again, it is not new.
    const Statement entry = Prepare(db_,
                                    "INSERT OR IGNORE INTO feed_entries(blog, entry_id, state, "
                                    "url, title, description, tags, seen) "
                                    "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    for (const SeenEntry& e : seen) {
      sqlite3_reset(entry.get());
      Bind(entry.get(), 1, blog.blog);
      Bind(entry.get(), 2, e.id);
      Bind(entry.get(), 3, SeenStateName(e.state));
      Bind(entry.get(), 4, e.texts.url);
      Bind(entry.get(), 5, e.texts.title);
      Bind(entry.get(), 6, e.texts.description);
      Bind(entry.get(), 7, e.texts.tags);
      sqlite3_bind_int64(entry.get(), 8, e.seen);
      Step(db_, entry.get(), "keep a feed entry");
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db_, "commit");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::vector<SeenEntry> PostHistory::EntriesIn(std::string_view blog, SeenEntry::State state) const {
  const Statement s = Prepare(db_,
                              "SELECT entry_id, url, title, description, tags, seen "
                              "FROM feed_entries WHERE blog = ? AND state = ? "
                              "ORDER BY seen DESC, rowid");
  Bind(s.get(), 1, blog);
  Bind(s.get(), 2, SeenStateName(state));
  std::vector<SeenEntry> entries;
  while (sqlite3_step(s.get()) == SQLITE_ROW)
    entries.push_back(
        {Column(s.get(), 0),
         state,
         {Column(s.get(), 1), Column(s.get(), 2), Column(s.get(), 3), Column(s.get(), 4)},
         sqlite3_column_int64(s.get(), 5)});
  return entries;
}

void PostHistory::ForgetWatch(std::string_view blog) {
  for (const char* sql :
       {"DELETE FROM feed_entries WHERE blog = ?", "DELETE FROM watched_blogs WHERE blog = ?"}) {
    const Statement s = Prepare(db_, sql);
    Bind(s.get(), 1, blog);
    Step(db_, s.get(), "forget the watched blog");
  }
}

}  // namespace quillbay
