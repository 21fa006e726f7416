#pragma once
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publishing/post_history.h"

// The history as the journal reads it: every post, newest first, with the
// latest outcome of each service, filtered by words and read in pages.
namespace quillbay {

struct JournalPost {
  std::int64_t id = 0;
  std::int64_t time = 0;  // when the post was first added, seconds since 1970, UTC
  PostTexts texts;
  // The latest outcome of each service, by service id.
  std::vector<ServiceOutcome> outcomes;
};

// Where a page ended: the next page starts with the post after this one.
struct JournalCursor {
  std::int64_t time = 0;
  std::int64_t id = 0;
  bool operator==(const JournalCursor&) const = default;
};

struct JournalQuery {
  // Words that every post listed holds in one of its four texts, in any
  // case; "" lists every post.
  std::string words;
  std::optional<JournalCursor> after = std::nullopt;
  std::size_t limit = 100;
};

struct JournalPage {
  std::vector<JournalPost> posts;
  // Where the next page starts; none after the last one.
  std::optional<JournalCursor> next;
};

// `text` folded by Unicode's full case folding (ICU), so that "ПРИВЕТ",
// "Привет" and "привет" compare equal, as do "STRASSE" and "straße".
std::string FoldedForSearch(std::string_view text);

// A page of the journal, read through `db`, a connection to a history.
JournalPage ReadJournalPage(sqlite3* db, const JournalQuery& query);
// One post with its outcomes; none when there is no such post.
std::optional<JournalPost> ReadJournalPost(sqlite3* db, std::int64_t postId);

// A connection of its own to a history file, read-only, for a thread other
// than the one that writes the history: in WAL mode it reads the last
// committed state while the writer goes on. Used by one thread at a time.
class HistoryReader {
 public:
  // Throws HistoryError when the file cannot be read as a history.
  explicit HistoryReader(const std::string& path);
  ~HistoryReader();
  HistoryReader(const HistoryReader&) = delete;
  HistoryReader& operator=(const HistoryReader&) = delete;

  JournalPage Page(const JournalQuery& query) { return ReadJournalPage(db_, query); }
  std::optional<JournalPost> Post(std::int64_t postId) { return ReadJournalPost(db_, postId); }
  // Ends a read under way soon, from any thread: it fails with
  // SQLITE_INTERRUPT.
  void Interrupt() { sqlite3_interrupt(db_); }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace quillbay
