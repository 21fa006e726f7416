#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_error.h"
#include "services/share_address.h"

// The history of posts: every post's four texts and, per service, what came
// of it, in an SQLite file ($XDG_DATA_HOME/Quillbay/history.sqlite) written
// by the window's GUI thread and by the headless sender's process, in WAL
// mode, with the schema's version in the file's user_version.
namespace quillbay {

struct JournalQuery;
struct JournalPage;
struct JournalPost;

enum class OutcomeState {
  kOpened,   // its share page was opened
  kFilled,   // its form was filled
  kSending,  // a post is under way: its record (or idempotency) key is kept before the request
  kPosted,   // published; `link` is the published post
  kFailed,   // `reason` says why
  // The request went out and its answer was lost, on a network without an
  // idempotency key: the post may be there. Never sent again
  // without the user's word.
  kUncertain,
};

std::string_view OutcomeStateName(OutcomeState state);
std::optional<OutcomeState> OutcomeStateFromName(std::string_view name);

struct ServiceOutcome {
  std::string service;
  OutcomeState state = OutcomeState::kOpened;
  std::string reason;
  std::int64_t time = 0;  // seconds since 1970, UTC
  std::string recordKey;
  std::string link;
  std::string account{};  // the account or channel it went to; empty for a share page
};

// A failure of the history, with SQLite's primary result code
// (SQLITE_BUSY, SQLITE_FULL, SQLITE_CORRUPT, …) to tell a file in use or
// a full disk from a damaged file.
class HistoryError : public AppError {
 public:
  // The code of a file whose schema is newer than this program's.
  static constexpr int kNewerSchema = -1;
  HistoryError(const std::string& what, int code) : AppError(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// A watched blog as the history keeps it.
struct WatchedBlog {
  std::string blog;  // the blog's address, as the user gave it
  std::string feed;  // the address of its feed, once found
  std::string etag;  // the validators of the feed's last answer
  std::string lastModified;
  std::int64_t checked = 0;  // the last check, seconds since 1970 UTC
  std::string error;         // what went wrong then, or ""
  std::int64_t read = 0;     // the last time the feed was read; 0: never
};

// An entry of a watched feed, once seen.
struct SeenEntry {
  enum class State {
    kKnown,         // there when watching began
    kAnnounced,     // new, and announced
    kNotAnnounced,  // new, past the most announced at once
  };
  std::string id;
  State state = State::kKnown;
  PostTexts texts;
  std::int64_t seen = 0;
};

class PostHistory {
 public:
  // 2: outcomes name their account. 3: posts are indexed by their time,
  // the journal's order; the watched blog's feed and the entries seen in it;
  // posts scheduled for a time; a thread's posts after the first keep their
  // record keys, under the first one's.
  static constexpr int kSchemaVersion = 3;

  // Opens the history at `path`, making it when missing. A file that SQLite
  // finds damaged or not a database, or whose schema is newer, is set aside
  // as "<path>.bak-<YYYYMMDD-HHMMSS>" (its path goes to `setAside`) and a
  // new history is started, unless another connection holds it. Any other
  // failure (the file in use past the wait, a full disk, an error of the
  // disk, no permission) keeps the file as it is: the history is opened
  // read-only, or, when not even that works, stands for the run as one that
  // holds nothing and takes nothing, so that nothing is sent unrecorded.
  // nullptr when there is no file and none can be made (the folder is not
  // usable, say).
  static std::unique_ptr<PostHistory> Open(const std::string& path, std::string* setAside);
  // A history in memory, for a run without a file: the keys kept before a
  // request and the outcomes of lost answers outlive a press, not the run.
  static std::unique_ptr<PostHistory> OpenInMemory();
  ~PostHistory();
  PostHistory(const PostHistory&) = delete;
  PostHistory& operator=(const PostHistory&) = delete;

  // A new post with its texts; returns its id.
  std::int64_t AddPost(const PostTexts& texts, std::int64_t time);
  // The post last added with exactly these texts, if any.
  std::optional<std::int64_t> FindPost(const PostTexts& texts) const;
  // Adds an outcome of a service for the post; the latest one counts.
  void Record(std::int64_t postId, const ServiceOutcome& outcome);

  // The record keys of a thread's second, third… posts, kept under the key
  // of its first (the outcome's), all in one step; a kept key is replaced.
  void KeepThreadKeys(std::string_view firstKey, const std::vector<std::string>& keys);
  std::vector<std::string> ThreadKeys(std::string_view firstKey) const;

  // The latest outcome of each service for the posts with this address.
  std::map<std::string, ServiceOutcome> LatestForAddress(std::string_view url) const;

  // The journal read through this history's own connection, on its thread:
  // for a history in memory, which no other connection can reach. A file's
  // journal is read by a HistoryReader of its own, off this thread.
  JournalPage Journal(const JournalQuery& query) const;
  std::optional<JournalPost> JournalEntry(std::int64_t postId) const;
  // The watch of a blog's feed (post_history_feeds.cpp): where its feed is,
  // the last answer's validators, the last check, and every entry seen.
  std::optional<WatchedBlog> Watched(std::string_view blog) const;
  std::set<std::string> SeenEntryIds(std::string_view blog) const;
  // Keeps the blog's state and the entries newly seen, all or none.
  void KeepFeedCheck(const WatchedBlog& blog, const std::vector<SeenEntry>& seen);
  // The entries of the blog kept in this state, the latest seen first.
  std::vector<SeenEntry> EntriesIn(std::string_view blog, SeenEntry::State state) const;
  // Forgets the blog's watch: the next check finds its entries as known.
  void ForgetWatch(std::string_view blog);

  // The path of the file; "" in memory.
  const std::string& Path() const { return path_; }
  // False for a history in memory: a restart cannot know what it held.
  bool OnDisk() const { return !path_.empty(); }
  // Opened read-only, or not at all: every write fails.
  bool ReadOnly() const { return sqlite3_db_readonly(db_, "main") == 1 || queryOnly_; }
  // The connection, for the parts kept in the same file (scheduled posts).
  sqlite3* Connection() const { return db_; }

 private:
  PostHistory(sqlite3* db, std::string path, bool queryOnly = false)
      : db_(db), path_(std::move(path)), queryOnly_(queryOnly) {}
  sqlite3* db_;
  std::string path_;
  bool queryOnly_;
};

}  // namespace quillbay
