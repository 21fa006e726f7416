#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <string>

#include "support/main_window_fixture.h"
#include "widgets/text_label_ui.h"

namespace quillbay::test {
namespace {

const std::string kOffline = "для корректной работы программы подключитесь к интернет";

class AdvertFeedWindowTest : public MainWindowFixture {
 protected:
  std::size_t FeedRequests() const {
    return CountOf(feed_->Control("/_control/requests"), "{\"method\":");
  }
  std::string Caption() const { return window_->Controls().sponsorLink->Caption().utf8_string(); }

  // Scripts a feed that is answered only when the test releases it.
  void HoldFeed(const std::string& utf8) {
    feed_->Control("/_control/set?status=200&hold=1&body=" + PercentEncode(Utf8ToCp1251(utf8)));
  }

  // The window up and offline, then a retry whose request hangs.
  void StartOfflineThenHangARetry(const std::string& feed) {
    feed_->Control("/_control/set?status=404");
    StoreName("Анна");
    Start();
    ASSERT_EQ(Caption(), kOffline);
    HoldFeed(feed);
    window_->Adverts().OnRetryTimer();
    ASSERT_TRUE(PumpUntil([&] { return FeedRequests() == 2; }));
    ASSERT_TRUE(window_->Adverts().Busy());
  }
};

TEST_F(AdvertFeedWindowTest, WhileTheStartUpLoadHangsTheEventLoopRuns) {
  HoldFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Create();
  // Posted before the show handler; it can only run in the loop that the
  // handler keeps going while it waits. It waits for the request to reach
  // the server, then lets the answer go.
  bool handled = false;
  std::string captionThen;
  std::function<void()> whenTheRequestHangs = [&] {
    if (FeedRequests() == 0) {
      wxTheApp->CallAfter(whenTheRequestHangs);
      return;
    }
    handled = true;
    captionThen = Caption();
    feed_->Control("/_control/release");
  };
  wxTheApp->CallAfter(whenTheRequestHangs);
  RunStartUp();
  EXPECT_TRUE(handled);
  EXPECT_EQ(captionThen, "реклама") << "the event was handled before the feed answered";
  EXPECT_EQ(Caption(), "Sponsor");
  window_->Show();
  EXPECT_TRUE(WaitForPageText("Анна, здравствуйте"));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(AdvertFeedWindowTest, KeysReachTheWindowWhileARetryHangsAndTicksStartNothing) {
  StartOfflineThenHangARetry("1\r\nBack online\r\nhttp://back.example/\r\n");
  window_->Raise();
  window_->Controls().urlField->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == window_->Controls().urlField; }));
  wxUIActionSimulator sim;
  sim.Text("abc");
  ASSERT_TRUE(PumpUntil([&] { return window_->Controls().urlField->GetValue() == "abc"; }));
  window_->Adverts().OnRetryTimer();
  PumpFor(100);
  EXPECT_EQ(FeedRequests(), 2u) << "a tick during the hang makes no second request";
  EXPECT_EQ(Caption(), kOffline);

  feed_->Control("/_control/release");
  ASSERT_TRUE(PumpUntil([&] { return Caption() == "Back online"; }));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(AdvertFeedWindowTest, ClosingTheWindowDuringAHangingRequestEndsTheLoopAtOnce) {
  StartOfflineThenHangARetry("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  WatchForDestruction();
  wxTheApp->CallAfter([&] { window_->Close(); });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(wxTheApp->MainLoop(), 0);
  // The request could only have ended by its time limit: the server holds it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, feedLimits_.request);
  ASSERT_TRUE(PumpUntil([&] { return windowDestroyed_; }, 2000));
  window_ = nullptr;
  // The abandoned request's worker hangs up on its own, and its answer, had
  // it come, reaches nothing.
  EXPECT_TRUE(PumpUntil([&] { return feed_->Control("/_control/closed") == "1"; }));
  feed_->Control("/_control/release");
  PumpFor(200);
}

TEST_F(AdvertFeedWindowTest, AFirstLineOfAMegabyteGivesABoxThatFits) {
  feed_->Control("/_control/set?status=200&prefix=7&prefix_repeat=1000000&body=x%0D%0A");
  StoreName("Анна");
  Start();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "'" + std::string(40, '7') + "…' is not a valid integer value.");
  EXPECT_TRUE(window_->IsShown());
  EXPECT_EQ(Caption(), "реклама");
}

TEST_F(AdvertFeedWindowTest, ACaptivePortalOnTheRetriesGivesOneBoxPerRun) {
  feed_->Control("/_control/set?status=404");
  StoreName("Анна");
  Start();
  ServeFeed("<!DOCTYPE html>\r\n<html><body>Войдите в сеть</body></html>\r\n");
  for (int tick = 0; tick < 3; ++tick) {
    window_->Adverts().OnRetryTimer();
    ASSERT_TRUE(PumpUntil([&] { return !window_->Adverts().Busy(); }));
  }
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "'<!DOCTYPE html>' is not a valid integer value.");
  EXPECT_EQ(Caption(), kOffline);
  EXPECT_TRUE(window_->Adverts().RetryTimerOn());
}

}  // namespace
}  // namespace quillbay::test
