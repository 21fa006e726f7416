#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace quillbay::test {

// Another connection to a history file holding a transaction open, as a
// second copy of the program or an sqlite3 shell does while this one works:
// "BEGIN IMMEDIATE" keeps every writer out, "BEGIN EXCLUSIVE" readers too
// (in a file with a rollback journal). Let go when it goes.
class HistoryLock {
 public:
  explicit HistoryLock(const std::string& path, const char* begin = "BEGIN IMMEDIATE") {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK)
        << path;
    held_ = sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    EXPECT_TRUE(held_) << begin << " on " << path << ": " << sqlite3_errmsg(db_);
  }
  ~HistoryLock() { Release(); }
  HistoryLock(const HistoryLock&) = delete;
  HistoryLock& operator=(const HistoryLock&) = delete;

  bool Held() const { return held_; }
  void Release() {
    if (!db_) return;
    if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
    held_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

}  // namespace quillbay::test
