// Start-up against the barest WebKitGTK program: the program and
// minimal_webkit_view (one window, one view with the engine's defaults, the
// same start page from a file) are started alternately on this display, N
// runs each. For each run: the time from the process's start to the start
// page's logo on screen, read from the screen inside the logo's rectangle
// only (the window's own labels share the logo's blue and show earlier), and
// the proportional memory (PSS) of the process and every process it started,
// 6 s after its start. Prints both medians and their ratio.
// Run by hand under a display with a session bus, e.g.:
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/start_up_bench [runs]
// (8 by default). A second argument names another build of the program to
// measure in place of this one's (an older build kept for a before/after).
// There is no network in the run: the feed's request fails at once, as it
// does on a machine offline.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "browser/built_in_pages.h"
#include "common/cp1251.h"
#include "common/embedded_resources.h"
#include "profile/file_name_store.h"
#include "support/test_environment.h"

namespace {

using namespace quillbay;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto kSettleTime = std::chrono::seconds(6);
constexpr auto kLogoTimeLimit = std::chrono::seconds(30);
constexpr auto kPollPeriod = std::chrono::milliseconds(4);
// The logo counts as shown when its rectangle matches the picture: a small
// mean difference (the engine's and gdk-pixbuf's JPEG decoders may differ
// by a step) and almost no pixel far off (a half-painted rectangle has many).
constexpr double kMeanDifferenceLimit = 6.0;
constexpr int kFarOff = 48;
constexpr double kFarOffShareLimit = 0.01;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // width * height * 3
  const unsigned char* At(int x, int y) const { return &rgb[(y * width + x) * 3]; }
};

Picture DecodeLogo() {
  const auto bytes = FindEmbeddedResource("IM0");
  if (!bytes) throw std::runtime_error("the start page's logo is not among the resources");
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(),
                          nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (!pixbuf) throw std::runtime_error("the logo could not be decoded");
  Picture picture;
  picture.width = gdk_pixbuf_get_width(pixbuf);
  picture.height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      for (int c = 0; c < 3; ++c) picture.rgb.push_back(pixels[y * stride + x * channels + c]);
  g_object_unref(loader);
  return picture;
}

// A piece of the screen, as the X server has it now.
class ScreenGrab {
 public:
  ScreenGrab(Display* display, int x, int y, int width, int height)
      : image_(XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes,
                         ZPixmap)) {
    if (!image_ || image_->bits_per_pixel != 32)
      throw std::runtime_error("the screen must be 24-bit colour (Xvfb -screen 0 WxHx24)");
  }
  ~ScreenGrab() { XDestroyImage(image_); }
  ScreenGrab(const ScreenGrab&) = delete;
  ScreenGrab& operator=(const ScreenGrab&) = delete;

  int Width() const { return image_->width; }
  int Height() const { return image_->height; }
  // Red, green, blue of one pixel (the server's order is blue, green, red, pad).
  int Channel(int x, int y, int c) const {
    const auto* p =
        reinterpret_cast<const unsigned char*>(image_->data + y * image_->bytes_per_line + x * 4);
    return p[2 - c];
  }

 private:
  XImage* image_;
};

struct Difference {
  double mean = 1e9;
  double farOffShare = 1.0;
  bool Matches() const { return mean <= kMeanDifferenceLimit && farOffShare <= kFarOffShareLimit; }
};

Difference Compare(const ScreenGrab& grab, int atX, int atY, const Picture& logo) {
  long long sum = 0;
  long farOff = 0;
  for (int y = 0; y < logo.height; ++y)
    for (int x = 0; x < logo.width; ++x) {
      const unsigned char* want = logo.At(x, y);
      int largest = 0;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(grab.Channel(atX + x, atY + y, c) - want[c]);
        sum += d;
        largest = std::max(largest, d);
      }
      if (largest > kFarOff) ++farOff;
    }
  const double pixels = static_cast<double>(logo.width) * logo.height;
  return {static_cast<double>(sum) / (pixels * 3), static_cast<double>(farOff) / pixels};
}

// Where the logo is on the whole screen: a few sample points rule most
// places out at once, the rest are compared in full.
std::optional<std::pair<int, int>> FindLogo(Display* display, const Picture& logo) {
  const Screen* screen = DefaultScreenOfDisplay(display);
  ScreenGrab grab(display, 0, 0, screen->width, screen->height);
  std::vector<std::pair<int, int>> samples;
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) samples.emplace_back(logo.width * i / 6, logo.height * j / 6);
  std::optional<std::pair<int, int>> best;
  double bestMean = 1e9;
  for (int y = 0; y + logo.height <= grab.Height(); ++y)
    for (int x = 0; x + logo.width <= grab.Width(); ++x) {
      const bool maybe = std::all_of(samples.begin(), samples.end(), [&](const auto& s) {
        const unsigned char* want = logo.At(s.first, s.second);
        for (int c = 0; c < 3; ++c)
          if (std::abs(grab.Channel(x + s.first, y + s.second, c) - want[c]) > kFarOff)
            return false;
        return true;
      });
      if (!maybe) continue;
      const Difference d = Compare(grab, x, y, logo);
      if (d.Matches() && d.mean < bestMean) {
        bestMean = d.mean;
        best = {x, y};
      }
    }
  return best;
}

// ---- processes -----------------------------------------------------------------

std::optional<long> ReadField(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return std::nullopt;
}

// The process and everything it started (its own group, and descendants that
// left the group, as a sandbox may make them).
std::vector<pid_t> ProcessTree(pid_t root) {
  std::set<pid_t> tree{root};
  bool grew = true;
  while (grew) {
    grew = false;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      const pid_t pid = std::atoi(entry.path().filename().c_str());
      if (pid <= 0 || tree.count(pid)) continue;
      const auto parent = ReadField(entry.path() / "status", "PPid:");
      if ((parent && tree.count(static_cast<pid_t>(*parent))) || ::getpgid(pid) == root) {
        tree.insert(pid);
        grew = true;
      }
    }
  }
  return {tree.begin(), tree.end()};
}

// With QB_BENCH_DETAIL set, each process's share is printed too.
long PssKiB(const std::vector<pid_t>& processes) {
  long total = 0;
  for (const pid_t pid : processes) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const long pss = ReadField(proc + "/smaps_rollup", "Pss:").value_or(0);
    total += pss;
    if (std::getenv("QB_BENCH_DETAIL")) {
      std::string name;
      std::getline(std::ifstream(proc + "/comm"), name);
      std::printf("    %-16s PSS %6.1f MiB (anonymous %6.1f MiB)\n", name.c_str(), pss / 1024.0,
                  ReadField(proc + "/smaps_rollup", "Pss_Anon:").value_or(0) / 1024.0);
    }
  }
  return total;
}

void EndTree(pid_t root) {
  const std::vector<pid_t> tree = ProcessTree(root);
  for (const pid_t pid : tree) ::kill(pid, SIGTERM);
  ::waitpid(root, nullptr, 0);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  auto alive = [&] {
    return std::any_of(tree.begin(), tree.end(), [](pid_t pid) { return ::kill(pid, 0) == 0; });
  };
  while (alive() && Clock::now() < deadline) std::this_thread::sleep_for(kPollPeriod * 10);
  for (const pid_t pid : tree) ::kill(pid, SIGKILL);
}

pid_t Start(const std::vector<std::string>& command) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::perror(argv[0]);
    std::_Exit(127);
  }
  ::setpgid(pid, pid);
  return pid;
}

// ---- runs ----------------------------------------------------------------------

struct Contender {
  const char* name;
  std::vector<std::string> command;
  int logoX = -1, logoY = -1;
  std::vector<double> seconds;
  std::vector<double> pssMiB;
};

struct RunResult {
  std::optional<double> seconds;
  double pssMiB = 0;
};

RunResult RunOnce(Display* display, const Picture& logo, const Contender& who) {
  RunResult result;
  const auto start = Clock::now();
  const pid_t pid = Start(who.command);
  while (Clock::now() - start < kLogoTimeLimit) {
    ScreenGrab grab(display, who.logoX, who.logoY, logo.width, logo.height);
    if (Compare(grab, 0, 0, logo).Matches()) {
      result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(kPollPeriod);
  }
  std::this_thread::sleep_until(start + kSettleTime);
  result.pssMiB = PssKiB(ProcessTree(pid)) / 1024.0;
  EndTree(pid);
  return result;
}

// An untimed first run of each: it finds the logo's place on the screen
// (the windows are placed alike every time) and warms the file cache.
void Locate(Display* display, const Picture& logo, Contender& who) {
  const pid_t pid = Start(who.command);
  std::optional<std::pair<int, int>> at;
  const auto start = Clock::now();
  while (!at && Clock::now() - start < kLogoTimeLimit) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    at = FindLogo(display, logo);
  }
  EndTree(pid);
  if (!at) throw std::runtime_error(std::string("the logo never showed for ") + who.name);
  who.logoX = at->first;
  who.logoY = at->second;
  std::printf("%-8s logo found at %d,%d\n", who.name, who.logoX, who.logoY);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The start page as the minimal program opens it: the program's own page
// with the same name, its logo beside it as a file.
std::string WriteStartPageFile(const std::string& userName) {
  const std::string folder = test::MakeTempDir("start-page");
  const auto page = FindEmbeddedResource("P1");
  const auto picture = FindEmbeddedResource("IM0");
  if (!page || !picture) throw std::runtime_error("the start page is not among the resources");
  const std::string prefix = ResourceAddressPrefix("/start-page");
  std::string html =
      PreparePageHtml(Cp1251ToUtf8(JoinTemplateLines(*page)), userName, "/start-page");
  for (std::size_t at; (at = html.find(prefix)) != std::string::npos;)
    html.erase(at, prefix.size());
  const std::string charset = "charset=windows-1251";
  if (const auto at = html.find(charset); at != std::string::npos)
    html.replace(at, charset.size(), "charset=utf-8");
  std::ofstream(folder + "/P1.htm", std::ios::binary) << html;
  std::ofstream(folder + "/im0", std::ios::binary) << *picture;
  return "file://" + folder + "/P1.htm";
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  const std::string program = argc > 2 ? argv[2] : QB_PROGRAM;
  test::IsolateUserFolders();
  int status = 0;
  try {
    Display* display = XOpenDisplay(nullptr);
    if (!display) throw std::runtime_error("no display (run under xvfb-run)");
    const Picture logo = DecodeLogo();
    const std::string userName = "Анна";
    {
      // The program asks for a name at its first start; this one has one.
      FileNameStore store;
      store.OpenKey();
      store.WriteName(userName);
    }
    std::vector<Contender> contenders{
        {"minimal", {QB_MINIMAL_PROGRAM, WriteStartPageFile(userName)}},
        {"quillbay", {program}},
    };
    for (Contender& who : contenders) Locate(display, logo, who);
    for (int run = 0; run < runs; ++run)
      for (Contender& who : contenders) {
        const RunResult result = RunOnce(display, logo, who);
        if (result.seconds) who.seconds.push_back(*result.seconds);
        who.pssMiB.push_back(result.pssMiB);
        std::printf(
            "run %d %-8s start page %s s, PSS %.0f MiB\n", run + 1, who.name,
            result.seconds ? std::to_string(*result.seconds).substr(0, 5).c_str() : "never shown",
            result.pssMiB);
        std::fflush(stdout);
      }
    const Contender& minimal = contenders[0];
    const Contender& program = contenders[1];
    for (const Contender& who : contenders)
      std::printf("%-8s median of %zu: start page %.3f s, PSS %.0f MiB\n", who.name,
                  who.seconds.size(), Median(who.seconds), Median(who.pssMiB));
    std::printf("ratio quillbay/minimal: start page %.2f, PSS %.2f\n",
                Median(program.seconds) / Median(minimal.seconds),
                Median(program.pssMiB) / Median(minimal.pssMiB));
    XCloseDisplay(display);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "start_up_bench: %s\n", e.what());
    status = 1;
  }
  test::RemoveUserFolders();
  return status;
}
