#pragma once
#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

#include "publishing/post_history.h"

// The few SQLite steps every reader and writer of the history file takes:
// a statement that finalises itself, a failure as HistoryError with SQLite's
// primary code, and text in and out of a statement.
namespace quillbay::history_sql {

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

[[noreturn]] inline void Fail(sqlite3* db, const std::string& what) {
  throw HistoryError("history: " + what + ": " + sqlite3_errmsg(db),
                     sqlite3_extended_errcode(db) & 0xff);
}

inline Statement Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
      SQLITE_OK)
    Fail(db, "prepare");
  return Statement(statement);
}

inline void Bind(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

inline std::string Column(sqlite3_stmt* s, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, index)))
              : std::string();
}

}  // namespace quillbay::history_sql
