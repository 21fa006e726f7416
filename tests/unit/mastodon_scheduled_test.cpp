// What the program reads of Mastodon's ScheduledStatus: the id, the time
// and the text, and nothing that is not that shape (a Status among them).
#include "networks/mastodon/mastodon_scheduled.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(MastodonScheduled, ReadsOnlyAScheduledStatus) {
  constexpr auto kAt = std::chrono::sys_days{std::chrono::year{2027} / 1 / 4} +
                       std::chrono::hours(6) + std::chrono::minutes(30);
  struct Case {
    const char* what;
    const char* body;
    bool read;
  } const cases[] = {
      {"the documented shape",
       R"({"id":"3221","scheduled_at":"2027-01-04T06:30:00.000Z","params":{"text":"Привет",)"
       R"("visibility":null},"media_attachments":[]})",
       true},
      {"a Status, as an answer without scheduled_at gives",
       R"({"id":"1","url":"https://m.example/@a/1","content":"<p>x</p>","created_at":)"
       R"("2027-01-04T06:30:00.000Z"})",
       false},
      {"an id that is a number", R"({"id":3221,"scheduled_at":"2027-01-04T06:30:00Z","params":{}})",
       false},
      {"no time", R"({"id":"1","scheduled_at":null,"params":{}})", false},
      {"a time that is none", R"({"id":"1","scheduled_at":"tomorrow","params":{}})", false},
      {"a text that is no text",
       R"({"id":"1","scheduled_at":"2027-01-04T06:30:00Z","params":{"text":[1]}})", false},
      {"not JSON", "<html>", false},
  };
  for (const Case& c : cases) {
    const auto read = ReadMastodonScheduledStatus(c.body);
    EXPECT_EQ(read.has_value(), c.read) << c.what;
    if (read && c.read) {
      EXPECT_EQ(read->scheduledAt, kAt) << c.what;
      EXPECT_EQ(read->text, "Привет") << c.what;
    }
  }
  EXPECT_EQ(MastodonIsoTime(kAt), "2027-01-04T06:30:00.000Z");
  // One entry of a list that is not a ScheduledStatus makes the list unread.
  EXPECT_EQ(ReadMastodonScheduledStatuses(
                R"([{"id":"2","scheduled_at":"2027-01-04T06:30:00Z","params":{}}])")
                ->size(),
            1u);
  EXPECT_FALSE(ReadMastodonScheduledStatuses(
      R"([{"id":"2","scheduled_at":"2027-01-04T06:30:00Z","params":{}},{"id":"3"}])"));
}

}  // namespace
}  // namespace quillbay
