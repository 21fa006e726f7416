#include "publishing/schedule_times.h"

#include <cstdlib>
#include <ctime>

namespace quillbay {
namespace {

std::tm Local(std::int64_t when) {
  const std::time_t at = static_cast<std::time_t>(when);
  std::tm local{};
  localtime_r(&at, &local);
  return local;
}

}  // namespace

std::string DesktopTimeText(std::int64_t when) {
  const std::tm local = Local(when);
  char text[32];
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
  return text;
}

std::string ZoneLine(std::int64_t when, const std::string& zoneName) {
  const long offset = Local(when).tm_gmtoff;
  std::string utc = "UTC";
  if (offset != 0) {
    const long minutes = std::labs(offset) / 60;
    utc += (offset < 0 ? "-" : "+") + std::to_string(minutes / 60);
    if (const long rest = minutes % 60) utc += (rest < 10 ? ":0" : ":") + std::to_string(rest);
  }
  return "время: " + zoneName + " (" + utc + ")";
}

std::string ScheduledLine(std::int64_t due, bool serverKeeps) {
  return "запланировано на " + DesktopTimeText(due) + (serverKeeps ? " (хранит сервер)" : "");
}

}  // namespace quillbay
