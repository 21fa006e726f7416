#pragma once
#include <cstdint>
#include <string>

// How the window says a scheduled time: on the desktop's clock, with its
// zone, and the refusal of a time that has passed.
namespace quillbay {

inline constexpr const char* kPastTimeNotice =
    "Это время уже прошло: выберите дату и время позже, чем сейчас.";

// "04.01.2027 09:30" on the desktop's clock.
std::string DesktopTimeText(std::int64_t when);
// "время: MSK (UTC+3)": the zone's name as given and the desktop's offset
// from UTC at `when`.
std::string ZoneLine(std::int64_t when, const std::string& zoneName);
// "запланировано на 04.01.2027 09:30", with " (хранит сервер)" when the
// network's server keeps the post.
std::string ScheduledLine(std::int64_t due, bool serverKeeps);

}  // namespace quillbay
