#include "sending/user_timer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "common/file_replacement.h"

extern char** environ;

namespace quillbay {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kErrorBytes = 4096;

bool WriteUnit(const fs::path& file, const std::string& text) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  return ReplaceFile(file.parent_path().string(), file.string(), text, 0644);
}

std::string Said(const CommandResult& result) {
  std::string said = result.errors;
  while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
  return said.empty() ? "код " + std::to_string(result.status) : said;
}

}  // namespace

CommandResult SpawnedCommands::Run(const std::vector<std::string>& argv) {
  CommandResult result;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(errors[1]);
  if (spawned != 0) {
    close(errors[0]);
    return result;
  }
  result.started = true;
  const auto deadline = std::chrono::steady_clock::now() + limit_;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{errors[0], POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char chunk[512];
    const ssize_t got = read(errors[0], chunk, sizeof chunk);
    if (got <= 0) break;  // the program's end closed its standard error
    if (result.errors.size() < kErrorBytes) result.errors.append(chunk, static_cast<size_t>(got));
  }
  close(errors[0]);
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    // Still running past the limit, or it closed its standard error early:
    // it is given until the limit, then ended.
    while (std::chrono::steady_clock::now() < deadline && waitpid(pid, &status, WNOHANG) == 0) {
      struct timespec pause {
        0, 20'000'000
      };
      nanosleep(&pause, nullptr);
    }
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.errors += "ended: it did not finish in time";
      return result;
    }
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

std::string UserUnitFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::string(config) + "/systemd/user";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::string(home) + "/.config/systemd/user";
  return {};
}

std::string CalendarTime(std::int64_t due) {
  const std::time_t at = static_cast<std::time_t>(due);
  std::tm utc{};
  gmtime_r(&at, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

std::string TimerUnitText(std::int64_t due) {
  // Persistent: a time that passed while the computer was off or asleep
  // starts the sender as soon as it is back.
  return "[Unit]\n"
         "Description=Quillbay: send the posts scheduled for a time\n"
         "\n"
         "[Timer]\n"
         "OnCalendar=" +
         CalendarTime(due) +
         "\n"
         "Persistent=true\n"
         "AccuracySec=1s\n"
         "Unit=" +
         kServiceUnitName +
         "\n"
         "\n"
         "[Install]\n"
         "WantedBy=timers.target\n";
}

std::optional<std::string> ServiceUnitText(const std::string& senderPath) {
  if (senderPath.empty() || senderPath.front() != '/') return std::nullopt;
  for (const char c : senderPath) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '%' || c == '$' ||
        c == ';')
      return std::nullopt;
  }
  return "[Unit]\n"
         "Description=Quillbay: send the posts that are due\n"
         "\n"
         "[Service]\n"
         "Type=oneshot\n"
         "ExecStart=" +
         senderPath + "\n";
}

TimerResult UpdateSendingTimer(const std::string& unitFolder, std::optional<std::int64_t> nextDue,
                               const std::string& senderPath, CommandRunner& commands) {
  TimerResult result;
  if (unitFolder.empty()) {
    result.notice =
        "Нет домашней папки: таймер systemd не записан; " + std::string(kNoSystemdNotice);
    return result;
  }
  const fs::path timer = fs::path(unitFolder) / kTimerUnitName;
  const fs::path service = fs::path(unitFolder) / kServiceUnitName;
  const auto systemctl = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"systemctl", "--user"});
    return commands.Run(args);
  };
  if (!nextDue) {
    std::error_code error;
    const bool there = fs::exists(timer, error) || fs::exists(service, error);
    if (!there) {
      result.state = TimerState::kRemoved;
      return result;
    }
    const CommandResult disabled = systemctl({"disable", "--now", kTimerUnitName});
    fs::remove(timer, error);
    fs::remove(service, error);
    result.state = TimerState::kRemoved;
    if (disabled.started && disabled.status == 0) systemctl({"daemon-reload"});
    return result;
  }
  const auto serviceText = ServiceUnitText(senderPath);
  if (!serviceText) {
    result.notice = "Путь программы отправки не годится для systemd (" + senderPath +
                    "): таймер не записан; " + kNoSystemdNotice;
    return result;
  }
  if (!WriteUnit(service, *serviceText) || !WriteUnit(timer, TimerUnitText(*nextDue))) {
    result.notice = "Таймер systemd не записан в " + unitFolder + "; " + kNoSystemdNotice;
    return result;
  }
  const CommandResult reloaded = systemctl({"daemon-reload"});
  if (!reloaded.started || reloaded.status != 0) {
    result.state = TimerState::kNoUserManager;
    result.notice = kNoSystemdNotice;
    return result;
  }
  // A timer already running keeps its old time until it is started again.
  CommandResult started = systemctl({"enable", "--now", kTimerUnitName});
  if (started.started && started.status == 0) started = systemctl({"restart", kTimerUnitName});
  if (!started.started || started.status != 0) {
    result.notice = "systemd не запустил таймер (" + Said(started) + "); " + kNoSystemdNotice;
    return result;
  }
  result.state = TimerState::kSet;
  return result;
}

std::optional<std::int64_t> DesktopTimeToUtc(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;  // the zone's rules say whether summer time holds then
  const std::tm asked = local;
  const std::time_t at = mktime(&local);
  if (at == static_cast<std::time_t>(-1)) return std::nullopt;
  // mktime moves a day that does not exist into the next month; a time in
  // the hour a clock skips in spring moves by that hour, which is kept.
  if (local.tm_year != asked.tm_year || local.tm_mon != asked.tm_mon ||
      local.tm_mday != asked.tm_mday)
    return std::nullopt;
  return static_cast<std::int64_t>(at);
}

std::string DesktopZoneName(std::int64_t when) {
  const std::time_t at = static_cast<std::time_t>(when);
  std::tm local{};
  localtime_r(&at, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Z", &local);
  return text;
}

}  // namespace quillbay
