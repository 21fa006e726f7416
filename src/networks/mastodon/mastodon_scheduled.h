#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A status the Mastodon server keeps for a time of the user's choosing
// (POST /api/v1/statuses with scheduled_at) and publishes itself then, so
// that it goes whether the program runs or not.
namespace quillbay {

using MastodonTime = std::chrono::system_clock::time_point;

// The server takes a time only when it is more than five minutes ahead.
inline constexpr std::chrono::minutes kMastodonScheduleLead{5};
// What the program asks beyond the server's five minutes: the request's own
// time on the way and a server clock a little ahead of this one's.
inline constexpr std::chrono::minutes kMastodonScheduleMargin{1};

// Whether a post due at `due` may be left to the server; otherwise the
// program keeps it and sends it at its time.
bool MastodonKeepsItself(MastodonTime due, MastodonTime now);

// The notice when the time is too near for the server.
inline constexpr const char* kMastodonTooSoonNotice =
    "Mastodon хранит запланированный пост, только если до его времени больше 5 минут: "
    "этот пост отправит в назначенное время сама программа.";

// "2027-01-04T06:30:00.000Z": the time as the API takes it (ISO 8601, UTC).
std::string MastodonIsoTime(MastodonTime time);

// A ScheduledStatus: its id, its time and the text it will publish.
struct MastodonScheduledStatus {
  std::string id;
  MastodonTime scheduledAt;
  std::string text;
};
std::optional<MastodonScheduledStatus> ReadMastodonScheduledStatus(std::string_view body);
// GET /api/v1/scheduled_statuses: a page of them, at most 40.
std::optional<std::vector<MastodonScheduledStatus>> ReadMastodonScheduledStatuses(
    std::string_view body);

}  // namespace quillbay
