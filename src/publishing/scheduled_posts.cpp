#include "publishing/scheduled_posts.h"

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "publishing/history_sql.h"

namespace quillbay {
namespace {

constexpr std::array<std::pair<ScheduledState, std::string_view>, 6> kStates = {{
    {ScheduledState::kScheduled, "scheduled"},
    {ScheduledState::kSending, "sending"},
    {ScheduledState::kPosted, "posted"},
    {ScheduledState::kFailed, "failed"},
    {ScheduledState::kUncertain, "uncertain"},
    {ScheduledState::kCancelled, "cancelled"},
}};

std::optional<ScheduledState> StateNamed(std::string_view name) {
  for (const auto& [state, known] : kStates)
    if (known == name) return state;
  return std::nullopt;
}

using namespace history_sql;

void Execute(sqlite3* db, const char* sql, const char* what) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, what);
}

constexpr const char* kColumns =
    "id, url, title, description, tags, edits, service, server, account, sign_in_server, app_id, "
    "history_account, due, late, record_key, state, claimed_at, reason, note FROM scheduled ";

std::string EditsText(const std::map<std::string, std::string>& edits) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [service, text] : edits)
    if (!text.empty()) object[service] = text;
  return object.dump();
}

// The file is ours, but another program (or a newer version) may have
// written it: what is not a map of texts is no edit.
std::map<std::string, std::string> EditsOf(const std::string& text) {
  std::map<std::string, std::string> edits;
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_object()) return edits;
  for (const auto& [service, edit] : parsed.items())
    if (edit.is_string() && !edit.get_ref<const std::string&>().empty())
      edits[service] = edit.get<std::string>();
  return edits;
}

std::optional<ScheduledPost> Read(sqlite3_stmt* s) {
  const auto state = StateNamed(Column(s, 15));
  if (!state) return std::nullopt;  // a state of a newer program
  ScheduledPost post;
  post.id = sqlite3_column_int64(s, 0);
  post.texts = {Column(s, 1), Column(s, 2), Column(s, 3), Column(s, 4)};
  post.edits = EditsOf(Column(s, 5));
  post.service = Column(s, 6);
  post.account = {Column(s, 7), Column(s, 8), Column(s, 9), Column(s, 10)};
  post.historyAccount = Column(s, 11);
  post.due = sqlite3_column_int64(s, 12);
  post.late = Column(s, 13) == "anyway" ? LateSending::kSendAnyway : LateSending::kAsk;
  post.key = Column(s, 14);
  post.state = *state;
  post.claimedAt = sqlite3_column_int64(s, 16);
  post.reason = Column(s, 17);
  post.note = Column(s, 18);
  return post;
}

// Ends the transaction: rolled back unless committed, also when a step in
// it threw.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { Execute(db_, "BEGIN IMMEDIATE", "claim"); }
  ~Transaction() {
    if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    Execute(db_, "COMMIT", "claim");
    db_ = nullptr;
  }

 private:
  sqlite3* db_;
};

}  // namespace

std::string_view ScheduledStateName(ScheduledState state) {
  for (const auto& [value, name] : kStates)
    if (value == state) return name;
  return "scheduled";
}

bool GoesByItself(const ScheduledPost& post, std::int64_t now) {
  if (post.due > now) return false;
  return post.late == LateSending::kSendAnyway ||
         now - post.due <= std::chrono::seconds(kLateAllowance).count();
}

std::int64_t ScheduledPosts::Schedule(const Network& network, const NetworkAccount& account,
                                      const PostTexts& texts,
                                      const std::map<std::string, std::string>& edits,
                                      std::int64_t due, LateSending late, std::int64_t now) {
  sqlite3* db = history_.Connection();
  const Statement s = Prepare(db,
                              "INSERT INTO scheduled(url, title, description, tags, edits, "
                              "service, server, account, sign_in_server, app_id, history_account, "
                              "due, late, record_key, state, created) "
                              "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'scheduled', ?)");
  Bind(s.get(), 1, texts.url);
  Bind(s.get(), 2, texts.title);
  Bind(s.get(), 3, texts.description);
  Bind(s.get(), 4, texts.tags);
  Bind(s.get(), 5, EditsText(edits));
  Bind(s.get(), 6, network.Id());
  Bind(s.get(), 7, account.server);
  Bind(s.get(), 8, account.name);
  Bind(s.get(), 9, account.signInServer);
  Bind(s.get(), 10, account.appId);
  Bind(s.get(), 11, network.HistoryAccount(account));
  sqlite3_bind_int64(s.get(), 12, due);
  Bind(s.get(), 13, late == LateSending::kSendAnyway ? "anyway" : "ask");
  Bind(s.get(), 14, network.NewKey());
  sqlite3_bind_int64(s.get(), 15, now);
  if (sqlite3_step(s.get()) != SQLITE_DONE) Fail(db, "schedule a post");
  return sqlite3_last_insert_rowid(db);
}

std::optional<ScheduledPost> ScheduledPosts::Get(std::int64_t id) const {
  const Statement s =
      Prepare(history_.Connection(), (std::string("SELECT ") + kColumns + "WHERE id = ?").c_str());
  sqlite3_bind_int64(s.get(), 1, id);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  return Read(s.get());
}

std::vector<ScheduledPost> ScheduledPosts::Pending() const {
  const Statement s =
      Prepare(history_.Connection(), (std::string("SELECT ") + kColumns +
                                      "WHERE state IN ('scheduled', 'sending') ORDER BY due, id")
                                         .c_str());
  std::vector<ScheduledPost> pending;
  while (sqlite3_step(s.get()) == SQLITE_ROW)
    if (auto post = Read(s.get())) pending.push_back(std::move(*post));
  return pending;
}

std::optional<std::int64_t> ScheduledPosts::NextDue(std::int64_t after) const {
  const Statement s =
      Prepare(history_.Connection(),
              "SELECT MIN(due) FROM scheduled WHERE state = 'scheduled' AND due > ?");
  sqlite3_bind_int64(s.get(), 1, after);
  if (sqlite3_step(s.get()) != SQLITE_ROW || sqlite3_column_type(s.get(), 0) == SQLITE_NULL)
    return std::nullopt;
  return sqlite3_column_int64(s.get(), 0);
}

std::optional<ScheduledPost> ScheduledPosts::Claim(std::int64_t id, std::int64_t now) {
  return ClaimAs(ClaimKind::kDue, id, now, 0);
}

std::optional<ScheduledPost> ScheduledPosts::SendNow(std::int64_t id, std::int64_t now) {
  return ClaimAs(ClaimKind::kAtOnce, id, now, 0);
}

std::optional<ScheduledPost> ScheduledPosts::ClaimInterrupted(std::int64_t id, std::int64_t now,
                                                              std::int64_t lease) {
  return ClaimAs(ClaimKind::kInterrupted, id, now, lease);
}

std::optional<ScheduledPost> ScheduledPosts::ClaimAs(ClaimKind kind, std::int64_t id,
                                                     std::int64_t now, std::int64_t lease) {
  sqlite3* db = history_.Connection();
  // BEGIN IMMEDIATE takes the file's write lock before the post is read, so
  // no other connection can read it "scheduled" in between and claim it too.
  Transaction transaction(db);
  if (insideClaim_) insideClaim_();
  auto post = Get(id);
  if (!post) return std::nullopt;
  switch (kind) {
    case ClaimKind::kDue:
      if (post->state != ScheduledState::kScheduled || !GoesByItself(*post, now))
        return std::nullopt;
      break;
    case ClaimKind::kAtOnce:
      if (post->state != ScheduledState::kScheduled) return std::nullopt;
      break;
    case ClaimKind::kInterrupted:
      if (post->state != ScheduledState::kSending || now - post->claimedAt <= lease)
        return std::nullopt;
      break;
  }
  {
    const Statement s =
        Prepare(db, "UPDATE scheduled SET state = 'sending', claimed_at = ? WHERE id = ?");
    sqlite3_bind_int64(s.get(), 1, now);
    sqlite3_bind_int64(s.get(), 2, id);
    if (sqlite3_step(s.get()) != SQLITE_DONE) Fail(db, "claim a post");
  }
  // A resumed post's outcome is already "sending" under its key.
  if (kind != ClaimKind::kInterrupted) {
    const auto found = history_.FindPost(post->texts);
    const std::int64_t postId = found ? *found : history_.AddPost(post->texts, now);
    history_.Record(postId, {post->service, OutcomeState::kSending, "", now, post->key, "",
                             post->historyAccount});
  }
  transaction.Commit();
  post->state = ScheduledState::kSending;
  post->claimedAt = now;
  return post;
}

bool ScheduledPosts::Cancel(std::int64_t id) {
  sqlite3* db = history_.Connection();
  const Statement s =
      Prepare(db, "UPDATE scheduled SET state = 'cancelled' WHERE id = ? AND state = 'scheduled'");
  sqlite3_bind_int64(s.get(), 1, id);
  if (sqlite3_step(s.get()) != SQLITE_DONE) Fail(db, "cancel a post");
  return sqlite3_changes(db) == 1;
}

bool ScheduledPosts::Reschedule(std::int64_t id, std::int64_t due) {
  sqlite3* db = history_.Connection();
  const Statement s =
      Prepare(db, "UPDATE scheduled SET due = ?, note = '' WHERE id = ? AND state = 'scheduled'");
  sqlite3_bind_int64(s.get(), 1, due);
  sqlite3_bind_int64(s.get(), 2, id);
  if (sqlite3_step(s.get()) != SQLITE_DONE) Fail(db, "change a post's time");
  return sqlite3_changes(db) == 1;
}

void ScheduledPosts::Unclaim(std::int64_t id, std::string_view note) {
  sqlite3* db = history_.Connection();
  const Statement s = Prepare(
      db, "UPDATE scheduled SET state = 'scheduled', note = ? WHERE id = ? AND state = 'sending'");
  Bind(s.get(), 1, note);
  sqlite3_bind_int64(s.get(), 2, id);
  if (sqlite3_step(s.get()) != SQLITE_DONE) Fail(db, "put a post back");
}

void ScheduledPosts::Finish(std::int64_t id, ScheduledState state, std::string_view reason) {
  sqlite3* db = history_.Connection();
  const Statement s = Prepare(db, "UPDATE scheduled SET state = ?, reason = ? WHERE id = ?");
  Bind(s.get(), 1, ScheduledStateName(state));
  Bind(s.get(), 2, reason);
  sqlite3_bind_int64(s.get(), 3, id);
  if (sqlite3_step(s.get()) != SQLITE_DONE) Fail(db, "record a scheduled post");
}

void ScheduledPosts::SetNote(std::int64_t id, std::string_view note) {
  sqlite3* db = history_.Connection();
  const Statement s = Prepare(db, "UPDATE scheduled SET note = ? WHERE id = ?");
  Bind(s.get(), 1, note);
  sqlite3_bind_int64(s.get(), 2, id);
  if (sqlite3_step(s.get()) != SQLITE_DONE) Fail(db, "note a scheduled post");
}

}  // namespace quillbay
