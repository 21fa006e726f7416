// A day of use in one run of the main window: fills of a service's form
// page (the window's own fill, on the service-site fixture behind the
// engine's proxy), "публикация" and "журнал" opened and closed, posts to the
// three networks' servers (as publish_bench has them, answering at once),
// and checks of the blog's watch against a local feed. The program's own
// resident memory (the floor of a few readings, with its parts, the
// allocator's blocks in use, the toolkit's windows and the threads beside
// it) and its open descriptors after a warm-up (a tenth of each, over and
// over for 10 s) and at the end; descriptors that came or went are listed
// by what they point at, and the mappings that grew most go to the
// standard error. Run by hand, under a display and a keyring of its own:
//   xvfb-run -a -s "-screen 0 1280x1024x24" tests/pds/with_keyring.sh \
//     build/bench/soak_bench [fills] [windows] [posts] [checks]
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>
#include <wx/init.h>

#include <cctype>
#include <map>
#include <sstream>

#include "browser/web_context_ui.h"
#include "network_desk.h"
#include "posting/journal_window_ui.h"
#include "services/bookmark_services.h"
#include "support/test_text.h"
#include "widgets/flat_button_ui.h"
#include "widgets/message_boxes_ui.h"
#include "window/blog_watching_ui.h"

namespace {

using namespace quillbay;
using namespace quillbay::bench;

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == field) {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 16, '\n');
  }
  return -1;
}

// The open descriptors by what they point at ("socket:[…]" and the like
// folded to their kind), with their counts.
std::map<std::string, int> Descriptors() {
  std::map<std::string, int> targets;
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return targets;
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    std::string name = n > 0 ? std::string(target, n) : "?";
    if (const auto bracket = name.find(":["); bracket != std::string::npos)
      name = name.substr(0, bracket);
    ++targets[name];
  }
  closedir(folder);
  return targets;
}

int Count(const std::map<std::string, int>& targets) {
  int total = 0;
  for (const auto& [name, n] : targets) total += n;
  return total;
}

// Every window of the toolkit: the top-level ones and all their children.
int WindowCount(const wxWindow* window) {
  int count = 1;
  for (const wxWindow* child : window->GetChildren()) count += WindowCount(child);
  return count;
}
int WindowCount() {
  int count = 0;
  for (const wxWindow* top : wxTopLevelWindows) count += WindowCount(top);
  return count;
}

// Each mapping's resident KiB by its start address and name, from smaps.
std::map<std::string, long> MappedKiB() {
  std::map<std::string, long> kib;
  std::ifstream smaps("/proc/self/smaps");
  std::string line, current;
  while (std::getline(smaps, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
        line.find('-') < line.find(' ')) {
      std::istringstream fields(line);
      std::string range, perms, offset, device, inode, name;
      fields >> range >> perms >> offset >> device >> inode;
      std::getline(fields >> std::ws, name);
      current = range.substr(0, range.find('-')) + " " + (name.empty() ? "[anonymous]" : name);
    } else if (line.rfind("Rss:", 0) == 0) {
      kib[current] += std::atol(line.c_str() + 4);
    }
  }
  return kib;
}

// The mappings that grew most between two readings, for the standard error.
void ShowGrowth(const std::map<std::string, long>& before,
                const std::map<std::string, long>& after) {
  std::vector<std::pair<long, std::string>> grown;
  for (const auto& [mapping, kib] : after) {
    const auto old = before.find(mapping);
    const long delta = kib - (old == before.end() ? 0 : old->second);
    if (delta > 256) grown.emplace_back(delta, mapping);
  }
  std::sort(grown.rbegin(), grown.rend());
  long gone = 0;
  for (const auto& [mapping, kib] : before)
    if (!after.count(mapping)) gone += kib;
  std::fprintf(stderr, "mappings grown by more than 256 KiB: %zu; gone: %ld KiB\n", grown.size(),
               gone);
  for (std::size_t i = 0; i < grown.size() && i < 8; ++i)
    std::fprintf(stderr, "  %+6ld KiB  %s\n", grown[i].first, grown[i].second.c_str());
}

struct Sample {
  long rssKiB;      // as it is
  long trimmedKiB;  // after the allocator gave back what it could
  std::map<std::string, int> fds;
  int windows = 0;
  long threads = 0;
  std::size_t heapBytes = 0;  // in use by the allocator's callers
  std::map<std::string, long> mapped;
  // The resident memory's parts at its floor: anonymous, files, shared.
  long anonKiB = 0, fileKiB = 0, shmemKiB = 0;
};

// The lowest of six readings half a second apart: the windows' surfaces,
// the engine's caches and the allocator's free pages come and go by tens of
// MiB, and a single reading falls on a peak or a trough by chance; the
// floor is what stays.
Sample Take() {
  test::PumpFor(1000);  // what the last step started ends
  Sample s{-1, -1, Descriptors(), WindowCount(), StatusKiB("Threads:"), 0};
  s.mapped = MappedKiB();
  const struct mallinfo2 heap = mallinfo2();
  s.heapBytes = heap.uordblks + heap.hblkhd;
  for (int i = 0; i < 6; ++i) {
    test::PumpFor(500);
    const long rss = StatusKiB("VmRSS:");
    malloc_trim(0);
    const long trimmed = StatusKiB("VmRSS:");
    if (s.rssKiB < 0 || rss < s.rssKiB) {
      s.anonKiB = StatusKiB("RssAnon:");
      s.fileKiB = StatusKiB("RssFile:");
      s.shmemKiB = StatusKiB("RssShmem:");
    }
    s.rssKiB = s.rssKiB < 0 ? rss : std::min(s.rssKiB, rss);
    s.trimmedKiB = s.trimmedKiB < 0 ? trimmed : std::min(s.trimmedKiB, trimmed);
  }
  return s;
}

class Day {
 public:
  Day(MainWindow& window, NetworkDesk& desk) : window_(window), desk_(desk) {}

  void OpenFormPage() {
    const int before = window_.Browser().FinishedLoads();
    window_.Browser().Navigate(FindService("memori")->AddPageAddress());
    if (!test::PumpUntil(
            [&] {
              return window_.Browser().FinishedLoads() > before && !window_.Browser().IsLoading();
            },
            30000))
      throw std::runtime_error("the form page did not load");
  }

  // The fill button as its handler gets the click, on the form page.
  void Fill() {
    SetTexts(window_, "http://blog.example/post/" + std::to_string(++fills_), fills_);
    FlatButton* button = window_.Controls().fillButton;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    if (!window_.Fill().Running() && fills_ == 1)
      throw std::runtime_error("the fill did not start");
    if (!RunUntil([&] { return !window_.Fill().Running(); }, 30000))
      throw std::runtime_error("the fill did not end");
    const std::string url = window_.Controls().urlField->GetValue().utf8_string();
    if (test::RunScript(window_.Browser(),
                        "return String([...document.querySelectorAll('input, textarea')]"
                        ".some(e => e.value === request));",
                        url) != "true")
      throw std::runtime_error("the fill wrote nothing into the form");
  }

  // "публикация" shown and closed, then "журнал" with its first page
  // (QB_SOAK_WINDOWS=publishing or journal: that one only).
  void OpenAndClose() {
    const char* only = std::getenv("QB_SOAK_WINDOWS");
    if (!only || std::string(only) != "journal") {
      window_.OpenPublishing();
      if (!test::PumpUntil([&] { return window_.Publishing()->IsShownOnScreen(); }, 10000))
        throw std::runtime_error("the publishing window was not shown");
      Close(*window_.Publishing());
    }
    if (only && std::string(only) == "publishing") return;
    window_.ShowJournal();
    JournalWindow* journal = window_.Journal();
    if (!test::PumpUntil([&] { return journal->IsShownOnScreen() && journal->Listed(); }, 10000))
      throw std::runtime_error("the journal did not list");
    Close(*journal);
  }

  void Post() { PostOnce(window_, desk_, 1000 + ++posts_, nullptr, false); }

  void Check() {
    BlogWatching& watching = window_.Watching();
    const int done = watching.ChecksDone();
    if (!watching.Watch().Checking()) watching.CheckNow();
    if (!test::PumpUntil([&] { return watching.ChecksDone() > done; }, 30000))
      throw std::runtime_error("the feed check did not end");
  }

 private:
  static void Close(wxDialog& dialog) {
    wxCommandEvent click(wxEVT_BUTTON, wxID_CLOSE);
    click.SetEventObject(dialog.FindWindow(wxID_CLOSE));
    dialog.GetEventHandler()->ProcessEvent(click);
    if (!test::PumpUntil([&] { return !dialog.IsShown(); }, 10000))
      throw std::runtime_error("a window did not close");
  }

  MainWindow& window_;
  NetworkDesk& desk_;
  int fills_ = 0;
  int posts_ = 0;
};

// `n` of each, in turns as a day mixes them.
void Run(Day& day, int fills, int windows, int posts, int checks) {
  const int rounds = std::max({fills, windows, posts, checks});
  for (int i = 0; i < rounds; ++i) {
    if (i * fills / rounds != (i + 1) * fills / rounds) day.Fill();
    if (i * windows / rounds != (i + 1) * windows / rounds) day.OpenAndClose();
    if (i * posts / rounds != (i + 1) * posts / rounds) {
      day.Post();
      day.OpenFormPage();  // the post's link may have opened another page
    }
    if (i * checks / rounds != (i + 1) * checks / rounds) day.Check();
  }
}

std::string Changed(const std::map<std::string, int>& before,
                    const std::map<std::string, int>& after) {
  std::map<std::string, int> delta = after;
  for (const auto& [name, n] : before) delta[name] -= n;
  std::string text;
  for (const auto& [name, change] : delta) {
    if (change) text += " " + name + (change > 0 ? " +" : " ") + std::to_string(change);
  }
  return text.empty() ? " none" : text;
}

}  // namespace

int main(int argc, char** argv) {
  const int fills = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
  const int windows = argc > 2 ? std::max(10, std::atoi(argv[2])) : 200;
  const int posts = argc > 3 ? std::max(10, std::atoi(argv[3])) : 100;
  const int checks = argc > 4 ? std::max(10, std::atoi(argv[4])) : 50;
  test::IsolateUserFolders();
  wxApp::SetInstance(new BenchApp);
  if (!wxEntryStart(argc, argv)) return 1;
  wxTheApp->CallOnInit();
  int boxes = 0;
  SetMessageBoxHook([&](BoxKind, const std::string&, const std::string& text) {
    ++boxes;
    std::fprintf(stderr, "box: %s\n", text.c_str());
  });
  int status = 0;
  try {
    PdsNetwork pds;
    NetworkDesk desk;
    test::FixtureServer sites("service_sites.py");
    WebKitBrowserHost::UseHttpProxyForAllViews(sites.BaseUrl());
    test::FixtureServer blog("feed_server.py");
    blog.Control(
        "/_control/set?status=200&body=" +
        test::PercentEncode("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Блог"
                            "</title><item><title>Запись</title><link>https://blog.example/p/1"
                            "</link><description>Описание</description></item></channel></rss>"));
    ServiceChoicesStore choicesStore(desk.Store().SettingsFile());
    ServiceChoices choices;
    choices.blogAddress = blog.BaseUrl() + "/feed.xml";
    choices.watchBlog = choices.watchOffered = true;
    choicesStore.Save(choices);
    MainWindow* window = ShowWindow(desk, &choicesStore);
    test::PumpFor(500);  // the start page settles
    Day day(*window, desk);
    day.OpenFormPage();
    // The engine opens the files its memory monitor reads (/proc/meminfo,
    // the cgroup's limits) some seconds after its start, once for the run:
    // the warm-up lasts past that.
    const auto warmUpEnd = Clock::now() + std::chrono::seconds(10);
    int warmUps = 0;
    do {
      Run(day, fills / 10, windows / 10, posts / 10, checks / 10);
      ++warmUps;
    } while (Clock::now() < warmUpEnd);
    const Sample warm = Take();
    const auto t0 = Clock::now();
    Run(day, fills, windows, posts, checks);
    const Sample end = Take();
    std::printf(
        "soak_bench: %d fills, %d publishing windows and journals opened and closed, %d posts to "
        "three networks, %d feed checks in %.0f s (after a warm-up of %d tenths): resident memory "
        "%+.1f MiB (anonymous %+.1f, files %+.1f, shared %+.1f; %+.1f MiB with the allocator's "
        "free "
        "pages given back; goal at most 5 MiB), "
        "descriptors %+d (goal 0;%s); windows %d, then %d; threads %ld, then %ld; the allocator's "
        "blocks in use %+.1f "
        "MiB; "
        "the watch: \"%s\"; error boxes %d\n",
        fills, windows, posts, checks, Ms(Clock::now() - t0) / 1000, warmUps,
        (end.rssKiB - warm.rssKiB) / 1024.0, (end.anonKiB - warm.anonKiB) / 1024.0,
        (end.fileKiB - warm.fileKiB) / 1024.0, (end.shmemKiB - warm.shmemKiB) / 1024.0,
        (end.trimmedKiB - warm.trimmedKiB) / 1024.0, Count(end.fds) - Count(warm.fds),
        Changed(warm.fds, end.fds).c_str(), warm.windows, end.windows, warm.threads, end.threads,
        (static_cast<double>(end.heapBytes) - static_cast<double>(warm.heapBytes)) / (1 << 20),
        window->Watching().Status().c_str(), boxes);
    std::fflush(stdout);
    ShowGrowth(warm.mapped, end.mapped);
    window->Destroy();
    test::PumpFor(100);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soak_bench: %s\n", e.what());
    status = 1;
  }
  SetMessageBoxHook({});
  wxEntryCleanup();
  CloseProgramWebContext();
  test::RemoveUserFolders();
  return status;
}
