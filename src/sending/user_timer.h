#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The systemd user timer that starts the headless sender at the next due
// time while the program is closed: written when something is scheduled,
// removed when nothing is. Its text takes nothing from outside but the time
// (a number) and the sender's own path; systemctl is run with an argument
// vector, never through a shell, and its failure is said, never fatal.
namespace quillbay {

inline constexpr const char* kTimerUnitName = "quillbay-send-due.timer";
inline constexpr const char* kServiceUnitName = "quillbay-send-due.service";

// What the window says when a post is scheduled and no user manager runs.
inline constexpr const char* kNoSystemdNotice =
    "без systemd запланированные посты уйдут, когда программа будет запущена";

struct CommandResult {
  bool started = false;  // false: no such program
  int status = -1;       // its exit status; -1 when it did not end by itself
  std::string errors;    // its standard error, the first few kilobytes
};

// Runs a program by its argument vector (found on PATH, no shell), waits
// for it within a limit and ends it by its id past that.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual CommandResult Run(const std::vector<std::string>& argv) = 0;
};

class SpawnedCommands : public CommandRunner {
 public:
  explicit SpawnedCommands(std::chrono::milliseconds limit = std::chrono::seconds(20))
      : limit_(limit) {}
  CommandResult Run(const std::vector<std::string>& argv) override;

 private:
  std::chrono::milliseconds limit_;
};

enum class TimerState {
  kSet,            // written and started for the next due time
  kRemoved,        // nothing scheduled: no timer left
  kNoUserManager,  // no systemctl, or no user manager answers it
  kFailed,         // the files could not be written, or systemctl refused
};

struct TimerResult {
  TimerState state = TimerState::kFailed;
  // For the window: kNoSystemdNotice, or what failed; empty when all went.
  std::string notice;
};

// "$XDG_CONFIG_HOME/systemd/user" (or "~/.config/systemd/user"); "" when
// there is no home.
std::string UserUnitFolder();

// "2027-01-04 06:30:00 UTC": OnCalendar's form of a time, in UTC whatever
// the desktop's zone.
std::string CalendarTime(std::int64_t due);
std::string TimerUnitText(std::int64_t due);
// nullopt for a path that systemd would read as more than a path (a blank,
// a quote, "%", "$", a backslash, or not absolute).
std::optional<std::string> ServiceUnitText(const std::string& senderPath);

// Writes the timer for `nextDue` and starts it, or, with nullopt, stops and
// removes it.
TimerResult UpdateSendingTimer(const std::string& unitFolder, std::optional<std::int64_t> nextDue,
                               const std::string& senderPath, CommandRunner& commands);

// A date and time as the user gives them on the desktop's clock, in seconds
// since 1970 UTC; nullopt for one that is no time (a 30th of February).
std::optional<std::int64_t> DesktopTimeToUtc(int year, int month, int day, int hour, int minute);
// The desktop's zone at `when`, as the window names it ("MSK", "+03").
std::string DesktopZoneName(std::int64_t when);

}  // namespace quillbay
