// The systemd user timer of the headless sender, with a systemctl of the
// test's own first on PATH (it records its arguments and answers as told),
// so that no user manager of this machine is touched: the units written for
// the next due time in UTC and started, stopped and removed when nothing is
// due, and a machine without a user manager told so.
#include "sending/user_timer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/test_environment.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class UserTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = test::MakeTempDir("bin");
    units_ = test::MakeTempDir("units") + "/systemd/user";
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  }
  void TearDown() override { setenv("PATH", path_.c_str(), 1); }

  // A systemctl that writes its arguments, one call a line, and ends with
  // `status` after printing `errors`.
  void FakeSystemctl(int status, const std::string& errors = "") {
    {
      std::ofstream fake(bin_ + "/systemctl");
      fake << "#!/bin/sh\necho \"$@\" >> '" << bin_ << "/calls'\n";
      if (!errors.empty()) fake << "echo '" << errors << "' >&2\n";
      fake << "exit " << status << "\n";
    }
    chmod((bin_ + "/systemctl").c_str(), 0755);
    setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
  }
  // A PATH with no systemctl at all.
  void NoSystemctl() { setenv("PATH", bin_.c_str(), 1); }
  std::string Calls() { return Slurp(bin_ + "/calls"); }

  std::string bin_;
  std::string units_;
  std::string path_;
  SpawnedCommands commands{std::chrono::seconds(10)};
};

constexpr std::int64_t kDue = 1'800'005'400;  // 2027-01-15 09:30:00 UTC
constexpr const char* kSender = "/usr/bin/quillbay-send-due";

TEST_F(UserTimer, IsWrittenForTheNextDueTimeInUtcAndStartedThenRemovedWhenNothingIsDue) {
  FakeSystemctl(0);
  const TimerResult set = UpdateSendingTimer(units_, kDue, kSender, commands);
  EXPECT_EQ(set.state, TimerState::kSet) << set.notice;
  EXPECT_TRUE(set.notice.empty());
  const std::string timer = Slurp(fs::path(units_) / kTimerUnitName);
  EXPECT_NE(timer.find("\nOnCalendar=2027-01-15 09:30:00 UTC\n"), std::string::npos) << timer;
  EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos) << timer;
  EXPECT_NE(timer.find("\nUnit=quillbay-send-due.service\n"), std::string::npos) << timer;
  const std::string service = Slurp(fs::path(units_) / kServiceUnitName);
  EXPECT_NE(service.find("\nExecStart=/usr/bin/quillbay-send-due\n"), std::string::npos) << service;
  EXPECT_NE(service.find("\nType=oneshot\n"), std::string::npos) << service;
  EXPECT_EQ(Calls(),
            "--user daemon-reload\n"
            "--user enable --now quillbay-send-due.timer\n"
            "--user restart quillbay-send-due.timer\n");

  // A new time rewrites it.
  UpdateSendingTimer(units_, kDue + 3600, kSender, commands);
  EXPECT_NE(Slurp(fs::path(units_) / kTimerUnitName).find("OnCalendar=2027-01-15 10:30:00 UTC"),
            std::string::npos);

  fs::remove(bin_ + "/calls");
  const TimerResult removed = UpdateSendingTimer(units_, std::nullopt, kSender, commands);
  EXPECT_EQ(removed.state, TimerState::kRemoved);
  EXPECT_EQ(Calls(),
            "--user disable --now quillbay-send-due.timer\n"
            "--user daemon-reload\n");
  EXPECT_FALSE(fs::exists(fs::path(units_) / kTimerUnitName));
  EXPECT_FALSE(fs::exists(fs::path(units_) / kServiceUnitName));

  // Nothing there and nothing due: systemctl is not asked at all.
  fs::remove(bin_ + "/calls");
  EXPECT_EQ(UpdateSendingTimer(units_, std::nullopt, kSender, commands).state,
            TimerState::kRemoved);
  EXPECT_FALSE(fs::exists(bin_ + "/calls"));
}

TEST_F(UserTimer, WithoutAUserManagerItSaysPostsGoWhenTheProgramRuns) {
  struct Case {
    const char* what;
    bool systemctl;
    int status;
    const char* errors;
  } const cases[] = {
      {"no systemctl", false, 0, ""},
      {"no user manager", true, 1, "Failed to connect to bus: No medium found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.systemctl)
      FakeSystemctl(c.status, c.errors);
    else
      NoSystemctl();
    const TimerResult result = UpdateSendingTimer(units_, kDue, kSender, commands);
    EXPECT_EQ(result.state, TimerState::kNoUserManager);
    EXPECT_EQ(result.notice, kNoSystemdNotice);
    if (c.systemctl) {
      EXPECT_EQ(Calls(), "--user daemon-reload\n");
    }
  }
}

TEST_F(UserTimer, AStartThatSystemdRefusesIsSaidWithItsReason) {
  // daemon-reload works, enable does not.
  {
    std::ofstream fake(bin_ + "/systemctl");
    fake << "#!/bin/sh\n[ \"$2\" = daemon-reload ] && exit 0\n"
            "echo 'Failed to enable unit: Access denied' >&2\nexit 1\n";
  }
  chmod((bin_ + "/systemctl").c_str(), 0755);
  setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
  const TimerResult result = UpdateSendingTimer(units_, kDue, kSender, commands);
  EXPECT_EQ(result.state, TimerState::kFailed);
  EXPECT_NE(result.notice.find("Failed to enable unit: Access denied"), std::string::npos)
      << result.notice;
  EXPECT_NE(result.notice.find(kNoSystemdNotice), std::string::npos) << result.notice;
}

// A systemctl that never ends (a user manager that does not answer) holds
// nothing up past the runner's limit, and is ended.
TEST_F(UserTimer, ASystemctlThatDoesNotEndIsEndedAtTheLimit) {
  {
    std::ofstream fake(bin_ + "/systemctl");
    fake << "#!/bin/sh\necho $$ > '" << bin_ << "/pid'\nexec sleep 600\n";
  }
  chmod((bin_ + "/systemctl").c_str(), 0755);
  setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
  SpawnedCommands quick(std::chrono::seconds(1));
  const CommandResult result = quick.Run({"systemctl", "--user", "daemon-reload"});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.status, -1);
  EXPECT_NE(result.errors.find("did not finish in time"), std::string::npos) << result.errors;
  const pid_t pid = std::stoi(Slurp(bin_ + "/pid"));
  EXPECT_NE(kill(pid, 0), 0) << "still running";
  const TimerResult timer = UpdateSendingTimer(units_, kDue, kSender, quick);
  EXPECT_EQ(timer.state, TimerState::kNoUserManager);
}

TEST(UserTimerText, TakesOnlyAPathSystemdReadsAsAPath) {
  EXPECT_TRUE(ServiceUnitText("/opt/quillbay-1.2/bin/quillbay-send-due"));
  for (const char* path : {"quillbay-send-due", "/home/a b/send", "/tmp/%h/send", "/tmp/$X/send",
                           "/tmp/a;rm/send", "/tmp/a\nExecStartPre=/bin/false", "/tmp/\"q\""})
    EXPECT_FALSE(ServiceUnitText(path)) << path;
}

// The user gives the time on the desktop's clock; the timer is written in
// UTC, summer time and all.
TEST(UserTimerText, TheDesktopsTimeIsWrittenInUtc) {
  const std::string before = std::getenv("TZ") ? std::getenv("TZ") : "";
  const bool hadZone = std::getenv("TZ") != nullptr;
  struct Case {
    const char* zone;
    int year, month, day, hour, minute;
    const char* calendar;  // nullptr: no such time
  } const cases[] = {
      {"Europe/Moscow", 2027, 1, 15, 12, 30, "2027-01-15 09:30:00 UTC"},
      {"Asia/Vladivostok", 2027, 1, 1, 8, 0, "2026-12-31 22:00:00 UTC"},
      {"Europe/Berlin", 2027, 7, 1, 12, 0, "2027-07-01 10:00:00 UTC"},
      {"Europe/Berlin", 2027, 1, 15, 12, 0, "2027-01-15 11:00:00 UTC"},
      {"America/New_York", 2027, 3, 14, 3, 30, "2027-03-14 07:30:00 UTC"},
      {"UTC", 2027, 2, 30, 12, 0, nullptr},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    const auto at = DesktopTimeToUtc(c.year, c.month, c.day, c.hour, c.minute);
    if (!c.calendar) {
      EXPECT_FALSE(at) << c.zone;
      continue;
    }
    ASSERT_TRUE(at) << c.zone;
    EXPECT_EQ(CalendarTime(*at), c.calendar) << c.zone;
    EXPECT_NE(TimerUnitText(*at).find(std::string("OnCalendar=") + c.calendar), std::string::npos);
  }
  setenv("TZ", "Europe/Moscow", 1);
  tzset();
  EXPECT_EQ(DesktopZoneName(kDue), "MSK");
  if (hadZone)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace quillbay
