// LoadUserName and SaveUserName against a store that records what it is
// asked and fails on demand: the order of the store's steps and what
// UserName holds after each outcome.
#include "profile/user_name.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "profile/name_store.h"
#include "support/app_error_of.h"

namespace quillbay {
namespace {

// Names the store call that is to throw; with kNone they all succeed.
enum class Step { kNone, kOpenKey, kRead, kWrite };

// Each override logs its call before it may throw, so a failing step still appears in calls and
// the expected lists can show exactly where the sequence stopped.
class RecordingStore : public NameStore {
 public:
  // Returned by ReadName and replaced by WriteName only once its failure check has passed, so a
  // failed write leaves the old text here.
  std::string stored;
  Step failing = Step::kNone;
  std::vector<std::string> calls;

  void OpenKey() override {
    calls.push_back("OpenKey");
    if (failing == Step::kOpenKey) throw AppError("Failed to create key Name");
  }
  std::string ReadName() override {
    calls.push_back("ReadName");
    if (failing == Step::kRead) throw AppError("Failed to get data for 'Value'");
    return stored;
  }
  void WriteName(const std::string& utf8) override {
    // The text is part of the entry, so comparing calls also checks what was handed over: an empty
    // name gives "WriteName()".
    calls.push_back("WriteName(" + utf8 + ")");
    if (failing == Step::kWrite) throw AppError("Failed to set data for 'Value'");
    stored = utf8;
  }
};

using Calls = std::vector<std::string>;
using test::AppErrorOf;

// A failed load must leave the name empty, not at its former value, and a failed OpenKey must keep
// ReadName from being called. Spaces around a stored name survive.
TEST(UserName, Load) {
  struct Case {
    const char* what;
    std::string stored;
    Step failing;
    std::string expectedName;
    std::optional<std::string> expectedError;
    Calls expectedCalls;
  } cases[] = {
      {"a stored name", " Анна ", Step::kNone, " Анна ", std::nullopt, {"OpenKey", "ReadName"}},
      {"an empty stored name", "", Step::kNone, "", std::nullopt, {"OpenKey", "ReadName"}},
      {"the key cannot be opened",
       "Анна",
       Step::kOpenKey,
       "",
       "Failed to create key Name",
       {"OpenKey"}},
      {"the value cannot be read",
       "Анна",
       Step::kRead,
       "",
       "Failed to get data for 'Value'",
       {"OpenKey", "ReadName"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingStore store;
    store.stored = c.stored;
    store.failing = c.failing;
    // Starting from a non-empty name tells a cleared name from an untouched one in the failure
    // rows.
    std::string userName = "previous";
    EXPECT_EQ(AppErrorOf([&] { LoadUserName(store, userName); }), c.expectedError);
    EXPECT_EQ(userName, c.expectedName);
    EXPECT_EQ(store.calls, c.expectedCalls);
  }
}

// Unlike a failed load, a failed save keeps the former name: userName may change only when the
// write has succeeded. An empty text is still written, not skipped.
TEST(UserName, Save) {
  struct Case {
    const char* what;
    std::string text;
    Step failing;
    std::string expectedName;
    std::string expectedStored;
    std::optional<std::string> expectedError;
    Calls expectedCalls;
  } cases[] = {
      {"a name",
       "Новое имя ",
       Step::kNone,
       "Новое имя ",
       "Новое имя ",
       std::nullopt,
       {"OpenKey", "WriteName(Новое имя )"}},
      {"an empty name", "", Step::kNone, "", "", std::nullopt, {"OpenKey", "WriteName()"}},
      {"the key cannot be opened",
       "Новое",
       Step::kOpenKey,
       "previous",
       "stored before",
       "Failed to create key Name",
       {"OpenKey"}},
      {"the value cannot be written",
       "Новое",
       Step::kWrite,
       "previous",
       "stored before",
       "Failed to set data for 'Value'",
       {"OpenKey", "WriteName(Новое)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingStore store;
    // Differs from the starting userName, so a failure row would reveal one value copied over the
    // other.
    store.stored = "stored before";
    store.failing = c.failing;
    std::string userName = "previous";
    EXPECT_EQ(AppErrorOf([&] { SaveUserName(store, userName, c.text); }), c.expectedError);
    EXPECT_EQ(userName, c.expectedName);
    EXPECT_EQ(store.stored, c.expectedStored);
    EXPECT_EQ(store.calls, c.expectedCalls);
  }
}

TEST(UserName, SavingTheCurrentNameAgainKeepsIt) {
  RecordingStore store;
  std::string userName = "Ольга";
  // One string is both the name to update and the text to save, so the result must hold even if
  // both parameters refer to the same object.
  SaveUserName(store, userName, userName);
  EXPECT_EQ(userName, "Ольга");
  EXPECT_EQ(store.stored, "Ольга");
}

}  // namespace
}  // namespace quillbay
