// The main window against advert feed servers that misbehave: for each, the
// longest stall of the event loop (the largest gap between ticks of a 10 ms
// timer) and the growth of resident memory after the window is shown. Then
// the same for the blog's watch against a blog feed that fails, hangs or is
// huge, checked again as soon as each check ends.
// Run under a display, e.g.:
//   dbus-run-session -- xvfb-run -a build/bench/feed_bench [seconds per server] [watch]
// ("watch": the blog's watch only).
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "browser/web_context_ui.h"
#include "common/link_opener.h"
#include "profile/file_name_store.h"
#include "profile/service_choices_store.h"
#include "support/fixture_server.h"
#include "support/gui_support.h"
#include "support/test_environment.h"
#include "support/test_text.h"
#include "widgets/message_boxes_ui.h"
#include "widgets/text_label_ui.h"
#include "window/blog_watching_ui.h"
#include "window/main_window_ui.h"

namespace {

using namespace quillbay;
using Clock = std::chrono::steady_clock;

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

class NoOpener : public LinkOpener {
 public:
  bool Open(const std::string&) override { return true; }
};

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 16, '\n');
  }
  return -1;
}

// Ticks every 10 ms and keeps the largest gap between two ticks.
class GapTimer : public wxTimer {
 public:
  void Begin() {
    last_ = Clock::now();
    largest_ = {};
    over20_ = 0;
    ticks_ = 0;
    Start(10);
  }
  double LargestMs() const { return std::chrono::duration<double, std::milli>(largest_).count(); }
  // Gaps longer than 20 ms, out of all gaps.
  std::string Over20() const { return std::to_string(over20_) + "/" + std::to_string(ticks_); }

 private:
  void Notify() override {
    const auto now = Clock::now();
    largest_ = std::max(largest_, now - last_);
    if (now - last_ > std::chrono::milliseconds(20)) ++over20_;
    ++ticks_;
    last_ = now;
  }
  Clock::time_point last_;
  Clock::duration largest_{};
  int over20_ = 0;
  int ticks_ = 0;
};

// Runs the event loop for `ms`, sampling resident memory every 100 ms.
long RunLoopFor(int ms, long& peakKiB) {
  wxGUIEventLoop loop;
  wxTimer end;
  end.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
  wxTimer sample;
  sample.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { peakKiB = std::max(peakKiB, ResidentKiB()); });
  sample.Start(100);
  end.StartOnce(ms);
  loop.Run();
  return ResidentKiB();
}

struct Server {
  const char* name;
  const char* script;  // the feed server's standing answer; null: nothing listens
};

void RunOne(const Server& s, int seconds, NameStore& store) {
  std::optional<test::FixtureServer> server;
  std::string base;
  {
    test::FixtureServer probe("feed_server.py");
    base = probe.BaseUrl();
  }  // a port where nothing listens any more: connections are refused
  if (s.script) {
    server.emplace("feed_server.py");
    server->Control(s.script);
    base = server->BaseUrl();
  }
  NoOpener opener;
  MainWindowServices services{store,
                              FeedTimeLimits{},
                              base + "/quillbay_advert.txt",
                              opener,
                              "/opt/quillbay/bin/quillbay",
                              "http://blog.quillbay.ru/"};
  auto* window = new MainWindow(services);

  GapTimer gaps;
  gaps.Begin();
  const auto t0 = Clock::now();
  bool ready = false;
  window->StartUp([&] { ready = true; });
  test::PumpUntil([&] { return ready; }, 60000);
  const double showMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  const double startUpGap = gaps.LargestMs();
  window->CentreOnPrimaryScreen();
  window->Show();
  test::PumpUntil([&] { return window->IsShownOnScreen(); });

  const long shownKiB = ResidentKiB();
  long peakKiB = shownKiB;
  gaps.Begin();
  // The start page settles in the first seconds; the rest is the feed's.
  const int settleMs = 3000;
  const long settledKiB = RunLoopFor(settleMs, peakKiB);
  const double settleGap = gaps.LargestMs();
  gaps.Begin();
  long settledPeak = settledKiB;
  const long endKiB = RunLoopFor(seconds * 1000 - settleMs, settledPeak);
  peakKiB = std::max(peakKiB, settledPeak);
  gaps.Stop();
  const std::size_t requests =
      server ? test::CountOf(server->Control("/_control/requests"), "{\"method\":") : 0;
  std::printf(
      "%-8s shown after %5.0f ms (largest gap meanwhile %5.1f ms) | first %d s after: largest gap "
      "%5.1f ms | then: largest gap %5.1f ms (gaps over 20 ms: %s), RSS growth %+5ld KiB (peak "
      "%+5ld KiB) | whole run "
      "after showing: RSS growth %+5ld KiB (peak %+5ld KiB) | label \"%s\", %zu requests\n",
      s.name, showMs, startUpGap, settleMs / 1000, settleGap, gaps.LargestMs(),
      gaps.Over20().c_str(), endKiB - settledKiB, settledPeak - settledKiB, endKiB - shownKiB,
      peakKiB - shownKiB,
      window->Controls().sponsorLink->Caption().utf8_string().substr(0, 40).c_str(), requests);
  std::fflush(stdout);
  window->Destroy();
  test::PumpFor(100);
}

// The watch of a blog whose feed answers with `answer`, checked over and over
// for `seconds`: the largest gap, the checks made and the wait they ended at.
void RunWatch(const char* name, const std::string& answer, int seconds, NameStore& store) {
  test::FixtureServer blog("feed_server.py");
  blog.Control(answer);
  test::FixtureServer adverts("feed_server.py");
  adverts.Control("/_control/set?status=200&body=" +
                  test::PercentEncode("1\r\nSponsor\r\nhttp://sponsor.example/\r\n"));
  const std::string folder = test::MakeTempDir("watch");
  ServiceChoicesStore choicesStore(folder + "/settings.ini");
  ServiceChoices choices;
  choices.blogAddress = blog.BaseUrl() + "/feed.xml";
  choices.watchBlog = choices.watchOffered = true;
  choicesStore.Save(choices);
  NoOpener opener;
  MainWindowServices services{store,
                              FeedTimeLimits{},
                              adverts.BaseUrl() + "/quillbay_advert.txt",
                              opener,
                              "/opt/quillbay/bin/quillbay",
                              "http://blog.quillbay.ru/"};
  services.serviceChoices = &choicesStore;
  services.historyFile = folder + "/history.sqlite";
  auto* window = new MainWindow(services);
  bool ready = false;
  window->StartUp([&] { ready = true; });
  test::PumpUntil([&] { return ready; }, 60000);
  window->CentreOnPrimaryScreen();
  window->Show();
  test::PumpUntil([&] { return window->IsShownOnScreen(); });
  test::PumpFor(3000);  // the start page settles

  BlogWatching& watching = window->Watching();
  GapTimer gaps;
  gaps.Begin();
  long peakKiB = ResidentKiB();
  const long startKiB = peakKiB;
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (!watching.Watch().Checking()) watching.CheckNow();
    const int done = watching.ChecksDone();
    test::PumpUntil([&] { return watching.ChecksDone() > done || Clock::now() >= end; }, 60000);
    peakKiB = std::max(peakKiB, ResidentKiB());
  }
  gaps.Stop();
  std::printf(
      "watch %-8s largest gap %5.1f ms (gaps over 20 ms: %s) | %d checks, %zu requests, wait "
      "after them %ld min | RSS peak %+5ld KiB | \"%s\"\n",
      name, gaps.LargestMs(), gaps.Over20().c_str(), watching.ChecksDone(),
      test::CountOf(blog.Control("/_control/requests"), "{\"method\":"),
      static_cast<long>(watching.Watch().Wait().count() / 60), peakKiB - startKiB,
      watching.Status().c_str());
  std::fflush(stdout);
  window->Destroy();
  test::PumpFor(100);
}

}  // namespace

int main(int argc, char** argv) {
  test::IsolateUserFolders();
  const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
  const bool watchOnly = argc > 2 && std::string(argv[2]) == "watch";
  wxApp::SetInstance(new BenchApp);
  if (!wxEntryStart(argc, argv)) return 1;
  wxTheApp->CallOnInit();
  // Boxes would wait for a person; the bench only counts them.
  int boxes = 0;
  SetMessageBoxHook([&](BoxKind, const std::string&, const std::string&) { ++boxes; });
  {
    FileNameStore store(test::MakeTempDir("settings") + "/Quillbay");
    store.OpenKey();
    store.WriteName("Анна");
    const std::string feed = test::PercentEncode("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
    const Server servers[] = {
        {"healthy", nullptr},  // replaced below
        {"hang", "/_control/set?hang=1"},
        {"drip", nullptr},
        {"refuse", nullptr},
        {"endless", "/_control/set?status=200&endless=1&body=%0D%0A"},
        {"caption", nullptr},  // two adverts, the first with a caption of 60,000 characters
    };
    const std::string healthy = "/_control/set?status=200&body=" + feed;
    const std::string drip = "/_control/set?status=200&drip_ms=500&body=" + feed;
    const std::string caption =
        "/_control/set?status=200&body=" +
        test::PercentEncode("2\r\n" + std::string(60000, 'c') +
                            "\r\nhttp://one.example/\r\nTwo\r\nhttp://two.example/\r\n");
    for (Server s : servers) {
      if (watchOnly) break;
      if (std::string(s.name) == "healthy") s.script = healthy.c_str();
      if (std::string(s.name) == "drip") s.script = drip.c_str();
      if (std::string(s.name) == "caption") s.script = caption.c_str();
      RunOne(s, seconds, store);
    }
    // A feed of 2000 entries, each with a long description: 4 MB are read
    // and parsed, the rest is not.
    const std::string item =
        "<item><title>Запись</title><link>https://blog.example/p</link><description>" +
        std::string(2000, 'd') + "</description></item>";
    const std::string huge =
        "/_control/set?status=200&prefix=" + test::PercentEncode("<rss version=\"2.0\"><channel>") +
        "&body=" + test::PercentEncode(item) + "&repeat=2600";
    RunWatch("failing", "/_control/set?status=500", seconds, store);
    RunWatch("hanging", "/_control/set?hang=1", seconds, store);
    RunWatch("huge", huge, seconds, store);
    RunWatch("endless", "/_control/set?status=200&endless=1&body=%3Crss%3E%3Cchannel%3E", seconds,
             store);
  }
  std::printf("error boxes: %d\n", boxes);
  SetMessageBoxHook({});
  wxEntryCleanup();
  CloseProgramWebContext();
  test::RemoveUserFolders();
  return 0;
}
