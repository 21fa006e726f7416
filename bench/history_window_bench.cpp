// The history of many years as the window meets it (history_bench measures
// its reading): the program's start with an empty history against one of
// 10,000 posts with 30 outcomes each (the time from the process's start to
// its window shown, the phase it writes with QB_START_TRACE set, taken in
// turns, each in a home of its own), and "журнал" opened on the big history
// in a window of this process (from the menu item's handler to the list's
// first rows painted), the journal made anew each time as at its first
// opening after a start: the very first, and the median of the others. Run by hand under a display
// with a session bus, e.g.:
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
//     build/bench/history_window_bench [runs] [posts] [services]
#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "browser/web_context_ui.h"
#include "browser/website_data.h"
#include "history_making.h"
#include "posting/journal_window_ui.h"
#include "profile/file_name_store.h"
#include "support/fixture_server.h"
#include "support/gui_support.h"
#include "support/recording_link_opener.h"
#include "support/test_environment.h"
#include "widgets/message_boxes_ui.h"
#include "window/main_window_ui.h"

namespace {

using namespace quillbay;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

void UseHome(const std::string& home) {
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
}

// A home of the program's own: the name given (no question at the start)
// and a history in its data folder with `posts` posts. The history's path.
std::string MakeHome(const std::string& home, int posts, int services) {
  for (const char* sub : {".config", ".cache", ".local/share", "runtime"})
    fs::create_directories(fs::path(home) / sub);
  fs::permissions(fs::path(home) / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  UseHome(home);
  FileNameStore store;
  store.OpenKey();
  store.WriteName("Анна");
  const WebsiteDataPlaces places = PrepareWebsiteDataPlaces();
  if (places.dataFolder.empty()) throw std::runtime_error("no data folder: " + places.problem);
  const std::string file = places.dataFolder + "/history.sqlite";
  auto history = PostHistory::Open(file, nullptr);
  if (!history) throw std::runtime_error("no history at " + file);
  bench::AddPosts(*history, posts, services);
  return file;
}

// The program started in `home`; each phase it wrote, in milliseconds from
// its start, until "window-shown" or 30 s. The program and what it started
// end before this returns.
using Phases = std::map<std::string, double>;
Phases StartOnce(const std::string& home) {
  const std::string trace = home + "/trace";
  fs::remove(trace);  // the last run's, read before the new program writes its own
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    UseHome(home);
    setenv("QB_START_TRACE", "1", 1);
    const int fd = ::open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) ::dup2(fd, 2);
    ::execl(QB_PROGRAM, QB_PROGRAM, static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::setpgid(pid, pid);
  const double startMicroseconds =
      std::chrono::duration<double, std::micro>(start.time_since_epoch()).count();
  Phases phases;
  while (!phases.count("window-shown") && Clock::now() - start < std::chrono::seconds(30)) {
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
      char phase[64];
      long long microseconds = 0;
      if (std::sscanf(line.c_str(), "quillbay-trace %63s %lld", phase, &microseconds) == 2)
        phases.emplace(phase, (microseconds - startMicroseconds) / 1000.0);
    }
    if (!phases.count("window-shown")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The program ends as a logout ends it; its engine's processes, in its
  // process group, go with it or after it.
  ::kill(pid, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return phases;
}

// "журнал" from the menu's item (whose handler is ShowJournal) to the first
// paint of its list with rows in it.
double OpenJournal(MainWindow& window) {
  std::optional<Clock::time_point> drawn;
  const auto t0 = Clock::now();
  window.ShowJournal();
  JournalWindow* journal = window.Journal();
  wxWindow* list = journal->List();
  auto painted = [&](wxPaintEvent& event) {
    event.Skip();
    if (!drawn && !journal->Lines().empty()) drawn = Clock::now();
  };
  list->Bind(wxEVT_PAINT, painted);
  wxTimer wake;  // the loop looks at the clock at least this often
  wake.Start(10);
  while (!drawn && Clock::now() - t0 < std::chrono::seconds(30))
    g_main_context_iteration(nullptr, TRUE);
  wake.Stop();
  list->Unbind(wxEVT_PAINT, painted);
  if (!drawn) throw std::runtime_error("the journal's rows were never painted");
  const double ms = Ms(*drawn - t0);
  test::PumpUntil([&] { return journal->Listed(); }, 30000);
  // Made anew at the next opening, as after the program's start: a journal
  // only hidden would show its last lines at once.
  journal->Destroy();
  test::PumpFor(200);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  const int posts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
  const int services = argc > 3 ? std::max(1, std::atoi(argv[3])) : 30;
  test::IsolateUserFolders();
  const std::string emptyHome = test::MakeTempDir("empty-history");
  const std::string bigHome = test::MakeTempDir("big-history");
  MakeHome(emptyHome, 0, services);
  const std::string bigHistory = MakeHome(bigHome, posts, services);

  // A first start of each, untimed: the file cache, the engine's first run.
  StartOnce(emptyHome);
  StartOnce(bigHome);
  std::vector<double> empty, big, ratios;
  std::map<std::string, std::vector<double>> emptyPhases, bigPhases;
  for (int i = 0; i < runs; ++i) {
    const Phases e = StartOnce(emptyHome);
    const Phases b = StartOnce(bigHome);
    if (!e.count("window-shown") || !b.count("window-shown")) {
      std::fprintf(stderr, "history_window_bench: a start never showed its window\n");
      return 1;
    }
    empty.push_back(e.at("window-shown"));
    big.push_back(b.at("window-shown"));
    ratios.push_back(big.back() / empty.back());
    for (const auto& [phase, at] : e) emptyPhases[phase].push_back(at);
    for (const auto& [phase, at] : b) bigPhases[phase].push_back(at);
  }
  // With QB_BENCH_DETAIL set: where the time went, phase by phase.
  if (std::getenv("QB_BENCH_DETAIL"))
    for (const auto& [phase, times] : emptyPhases)
      if (bigPhases.count(phase))
        std::printf("  %-16s empty %6.1f ms, big %6.1f ms\n", phase.c_str(), Median(times),
                    Median(bigPhases[phase]));

  // The journal, in this process, on the big history.
  UseHome(bigHome);
  wxApp::SetInstance(new BenchApp);
  if (!wxEntryStart(argc, argv)) return 1;
  wxTheApp->CallOnInit();
  SetMessageBoxHook([](BoxKind, const std::string&, const std::string&) {});
  double first = 0, again = 0;
  {
    test::FixtureServer feed("feed_server.py");
    FileNameStore store;
    test::RecordingOpener opener;
    MainWindowServices services{store,  FeedTimeLimits{}, feed.BaseUrl() + "/quillbay_advert.txt",
                                opener, QB_PROGRAM,       "http://blog.quillbay.ru/"};
    services.historyFile = bigHistory;
    auto* window = new MainWindow(services);
    bool ready = false;
    window->StartUp([&] { ready = true; });
    test::PumpUntil([&] { return ready; }, 60000);
    window->CentreOnPrimaryScreen();
    window->Show();
    test::PumpUntil([&] { return window->IsShownOnScreen(); });
    test::PumpFor(2000);  // the start page settles
    first = OpenJournal(*window);
    std::vector<double> openings;
    for (int i = 0; i < std::max(5, runs * 2); ++i) openings.push_back(OpenJournal(*window));
    again = Median(openings);
    window->Destroy();
    test::PumpFor(100);
  }
  std::printf(
      "history_window_bench: %d posts x %d services, medians of %d: window shown after %.0f ms "
      "with an empty history, %.0f ms with the big one, ratio %.3f (median of the pairs' %.3f; "
      "goal at most 1.05); journal's first rows painted %.0f ms after its item the first time, "
      "%.0f ms (median) at the openings after (goal at most 100 ms)\n",
      posts, services, runs, Median(empty), Median(big), Median(big) / Median(empty),
      Median(ratios), first, again);
  SetMessageBoxHook({});
  wxEntryCleanup();
  CloseProgramWebContext();
  test::RemoveUserFolders();
  return 0;
}
