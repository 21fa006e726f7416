// How the window says a scheduled time: the zone's line with the offset the
// desktop's clock has at that time (summer time and half hours included),
// and the time itself on that clock.
#include "publishing/schedule_times.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "sending/user_timer.h"

namespace quillbay {
namespace {

// TZ for the test's own cases, and back to what it was after.
class DesktopZone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) kept_ = zone;
  }
  void TearDown() override {
    if (kept_.empty())
      unsetenv("TZ");
    else
      setenv("TZ", kept_.c_str(), 1);
    tzset();
  }
  static void Use(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  std::string kept_;
};

constexpr std::int64_t kWinter = 1'800'005'400;  // 2027-01-15 09:30:00 UTC
constexpr std::int64_t kSummer = 1'814'520'600;  // 2027-07-02 09:30:00 UTC

TEST_F(DesktopZone, TheZoneLineGivesItsNameAndTheOffsetAtTheChosenTime) {
  struct Case {
    const char* zone;
    std::int64_t when;
    const char* line;
    const char* time;
  } const cases[] = {
      {"Europe/Moscow", kWinter, "время: MSK (UTC+3)", "15.01.2027 12:30"},
      {"Europe/Berlin", kWinter, "время: CET (UTC+1)", "15.01.2027 10:30"},
      {"Europe/Berlin", kSummer, "время: CEST (UTC+2)", "02.07.2027 11:30"},
      {"Asia/Kolkata", kWinter, "время: IST (UTC+5:30)", "15.01.2027 15:00"},
      {"America/New_York", kWinter, "время: EST (UTC-5)", "15.01.2027 04:30"},
      {"America/St_Johns", kWinter, "время: NST (UTC-3:30)", "15.01.2027 06:00"},
      {"UTC", kWinter, "время: UTC (UTC)", "15.01.2027 09:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    Use(c.zone);
    EXPECT_EQ(ZoneLine(c.when, DesktopZoneName(c.when)), c.line);
    EXPECT_EQ(DesktopTimeText(c.when), c.time);
  }
}

TEST_F(DesktopZone, TheRowSaysWhereThePostIsKept) {
  Use("Europe/Moscow");
  EXPECT_EQ(ScheduledLine(kWinter, false), "запланировано на 15.01.2027 12:30");
  EXPECT_EQ(ScheduledLine(kWinter, true), "запланировано на 15.01.2027 12:30 (хранит сервер)");
}

}  // namespace
}  // namespace quillbay
