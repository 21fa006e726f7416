// Start-up against the barest WebKitGTK program: the program and
// minimal_webkit_view (one window, one view with the engine's defaults, the
// same start page from a file) are started alternately on this display, N
// runs each. For each run: the time from the process's start to the start
// page's own text on screen (the greeting, read from the screen inside its
// rectangle: only the engine draws it), the time to the page's logo (read
// inside the logo's rectangle only: the window's own labels share the logo's
// blue and show earlier; the program paints the logo itself before the
// engine draws the page), and the proportional memory (PSS) of the process
// and every process it started, 6 s after its start. Prints the medians, the
// ratio of the medians and the median of the ratios of each pair of runs
// (one of each, one after the other, so that a busy spell of the machine
// weighs on both); the page text's figures first, on one line.
// With QB_BENCH_DETAIL set it also prints where the time went (the phases
// each program writes with QB_START_TRACE set, against the moment it was
// started) and where the memory is (each process's PSS and its largest
// mapped files).
// Run by hand under a display with a session bus, e.g.:
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/start_up_bench [runs]
// (8 by default). A second argument names another build of the program to
// measure in place of this one's (an older build kept for a before/after).
// There is no network in the run: the feed's request fails at once, as it
// does on a machine offline.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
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
// The greeting is the page's first line of text under the logo, in the
// body's black: a pixel darker than this in every channel is its text (the
// page's links are light blue, its background white).
constexpr int kTextDarkness = 128;
// How far under the logo the greeting is looked for, in screen pixels; it
// is looked for only as wide as the logo, which is wider than the greeting
// of the bench's name (beside the page are the window's own dark labels
// and the screen's black).
constexpr int kTextSearchHeight = 120;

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

// The part of a grab at x, y of the picture's size, as a picture.
Picture Cut(const ScreenGrab& grab, int x, int y, int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column)
      for (int c = 0; c < 3; ++c)
        picture.rgb.push_back(static_cast<unsigned char>(grab.Channel(column, row, c)));
  return picture;
}

bool IsTextPixel(const ScreenGrab& grab, int x, int y) {
  for (int c = 0; c < 3; ++c)
    if (grab.Channel(x, y, c) >= kTextDarkness) return false;
  return true;
}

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

bool Detailed() { return std::getenv("QB_BENCH_DETAIL") != nullptr; }

// The files mapped into a process with the largest shares of its PSS.
std::vector<std::pair<long, std::string>> LargestMappedFiles(pid_t pid, std::size_t count) {
  std::map<std::string, long> byFile;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::string current;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
        line.find('-') < line.find(' ')) {
      const auto slash = line.find('/');
      current = slash == std::string::npos ? std::string() : line.substr(line.rfind('/') + 1);
    } else if (!current.empty() && line.rfind("Pss:", 0) == 0) {
      byFile[current] += std::atol(line.c_str() + 4);
    }
  }
  std::vector<std::pair<long, std::string>> largest;
  for (const auto& [file, kib] : byFile) largest.emplace_back(kib, file);
  std::sort(largest.rbegin(), largest.rend());
  if (largest.size() > count) largest.resize(count);
  return largest;
}

// The processes' resident pages, each counted once however many of them map
// it: their memory as PSS would count it were nothing else on the machine
// mapping the same files (other programs of the engine, on a shared machine,
// take shares of its libraries' pages and so lower PSS run by run). Reads
// the page frames from /proc/<pid>/pagemap, which shows them to root (or
// CAP_SYS_ADMIN) only; nullopt elsewhere.
std::optional<long> OwnResidentKiB(const std::vector<pid_t>& processes) {
  constexpr std::uint64_t kPresent = 1ULL << 63;
  constexpr std::uint64_t kFrameMask = (1ULL << 55) - 1;
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  std::unordered_set<std::uint64_t> frames;
  bool framesShown = false;
  std::vector<std::uint64_t> entries(1 << 16);
  for (const pid_t pid : processes) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const int pagemap = ::open((proc + "/pagemap").c_str(), O_RDONLY);
    if (pagemap < 0) continue;
    std::ifstream smaps(proc + "/smaps");
    unsigned long start = 0, end = 0;
    for (std::string line; std::getline(smaps, line);) {
      if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2 &&
          line.find('-') < line.find(' '))
        continue;
      if (line.rfind("Rss:", 0) != 0 || std::atol(line.c_str() + 4) == 0) continue;
      for (unsigned long page = start / pageSize; page < end / pageSize;) {
        const std::size_t count = std::min<std::size_t>(entries.size(), end / pageSize - page);
        const ssize_t got =
            ::pread(pagemap, entries.data(), count * 8, static_cast<off_t>(page * 8));
        if (got <= 0) break;
        for (ssize_t i = 0; i < got / 8; ++i)
          if (entries[i] & kPresent) {
            const std::uint64_t frame = entries[i] & kFrameMask;
            if (frame) {
              framesShown = true;
              frames.insert(frame);
            }
          }
        page += static_cast<unsigned long>(got / 8);
      }
    }
    ::close(pagemap);
  }
  if (!framesShown) return std::nullopt;
  return static_cast<long>(frames.size()) * (pageSize / 1024);
}

// With QB_BENCH_DETAIL set, each process's share is printed too.
long PssKiB(const std::vector<pid_t>& processes) {
  long total = 0;
  for (const pid_t pid : processes) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const long pss = ReadField(proc + "/smaps_rollup", "Pss:").value_or(0);
    total += pss;
    if (Detailed()) {
      std::string name;
      std::getline(std::ifstream(proc + "/comm"), name);
      std::printf("    %-16s PSS %6.1f MiB (anonymous %6.1f MiB)\n", name.c_str(), pss / 1024.0,
                  ReadField(proc + "/smaps_rollup", "Pss_Anon:").value_or(0) / 1024.0);
      std::string files;
      for (const auto& [kib, file] : LargestMappedFiles(pid, 5))
        files += " " + file + " " + std::to_string((kib + 512) / 1024);
      std::printf("      largest files (MiB):%s\n", files.c_str());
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

// With a trace file, the process's standard error goes there.
pid_t Start(const std::vector<std::string>& command, const std::string& traceFile = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    if (!traceFile.empty()) {
      if (FILE* trace = std::fopen(traceFile.c_str(), "w")) ::dup2(fileno(trace), 2);
    }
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
  // The greeting's rectangle on the screen and how it looks once drawn.
  int textX = -1, textY = -1;
  Picture text;
  std::vector<std::optional<double>> seconds;  // one per run, none when never shown
  std::vector<std::optional<double>> textSeconds;
  std::vector<double> pssMiB;
  std::vector<double> ownMiB;  // none where the page frames are not shown
  // Each phase's milliseconds after the start, one per run that wrote it.
  std::map<std::string, std::vector<double>> phases;
};

struct RunResult {
  std::optional<double> seconds;
  std::optional<double> textSeconds;
  double pssMiB = 0;
  std::optional<double> ownMiB;
  std::map<std::string, double> phases;
};

// The phases a program wrote ("quillbay-trace <phase> <µs>"), in
// milliseconds after `start`; the first of each name counts.
std::map<std::string, double> ReadTrace(const std::string& file, Clock::time_point start) {
  const double startMicroseconds =
      std::chrono::duration<double, std::micro>(start.time_since_epoch()).count();
  std::map<std::string, double> phases;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    char phase[64];
    long long microseconds = 0;
    if (std::sscanf(line.c_str(), "quillbay-trace %63s %lld", phase, &microseconds) == 2)
      phases.emplace(phase, (microseconds - startMicroseconds) / 1000.0);
  }
  return phases;
}

RunResult RunOnce(Display* display, const Picture& logo, const Contender& who) {
  RunResult result;
  const std::string traceFile = Detailed() ? test::MakeTempDir("trace") + "/stderr" : "";
  // steady_clock is the monotonic clock the programs write their phases in.
  const auto start = Clock::now();
  const pid_t pid = Start(who.command, traceFile);
  // In detail mode, when the engine's processes came (looked for between
  // the screen's reads until both are there).
  std::set<std::string> processesToSee;
  if (Detailed()) processesToSee = {"WebKitWebProces", "WebKitNetworkPr"};
  while (Clock::now() - start < kLogoTimeLimit) {
    if (!processesToSee.empty()) {
      for (const pid_t process : ProcessTree(pid)) {
        std::string name;
        std::getline(std::ifstream("/proc/" + std::to_string(process) + "/comm"), name);
        if (processesToSee.erase(name))
          result.phases[name == "WebKitWebProces" ? "web-process-seen" : "network-process-seen"] =
              std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      }
    }
    const double now = std::chrono::duration<double>(Clock::now() - start).count();
    if (!result.textSeconds) {
      ScreenGrab grab(display, who.textX, who.textY, who.text.width, who.text.height);
      if (Compare(grab, 0, 0, who.text).Matches()) result.textSeconds = now;
    }
    if (!result.seconds) {
      ScreenGrab grab(display, who.logoX, who.logoY, logo.width, logo.height);
      if (Compare(grab, 0, 0, logo).Matches()) result.seconds = now;
    }
    if (result.seconds && result.textSeconds) break;
    std::this_thread::sleep_for(kPollPeriod);
  }
  std::this_thread::sleep_until(start + kSettleTime);
  const std::vector<pid_t> tree = ProcessTree(pid);
  result.pssMiB = PssKiB(tree) / 1024.0;
  if (const auto own = OwnResidentKiB(tree)) result.ownMiB = *own / 1024.0;
  EndTree(pid);
  if (!traceFile.empty()) {
    result.phases.merge(ReadTrace(traceFile, start));
    if (result.seconds) result.phases["logo-on-screen"] = *result.seconds * 1000;
    if (result.textSeconds) result.phases["text-on-screen"] = *result.textSeconds * 1000;
    fs::remove_all(fs::path(traceFile).parent_path());
  }
  return result;
}

// The greeting under the logo of a page drawn whole: the first band of rows
// under the logo that holds text pixels, as wide as its text, with a pixel
// of white around it; false when there is no text there.
bool FindGreeting(Display* display, const Picture& logo, Contender& who) {
  const Screen* screen = DefaultScreenOfDisplay(display);
  const int x = std::max(0, who.logoX - 2);
  const int y = who.logoY + logo.height;
  const int width = std::min(logo.width + 2, screen->width - x);
  const int height = std::min(kTextSearchHeight, screen->height - y);
  if (width <= 0 || height <= 0) return false;
  ScreenGrab grab(display, x, y, width, height);
  auto rowHasText = [&](int row) {
    for (int column = 0; column < width; ++column)
      if (IsTextPixel(grab, column, row)) return true;
    return false;
  };
  int top = 0;
  while (top < height && !rowHasText(top)) ++top;
  int bottom = top;
  while (bottom < height && rowHasText(bottom)) ++bottom;
  if (top == height || bottom == height) return false;
  int left = width, right = -1;
  for (int row = top; row < bottom; ++row)
    for (int column = 0; column < width; ++column)
      if (IsTextPixel(grab, column, row)) {
        left = std::min(left, column);
        right = std::max(right, column);
      }
  left = std::max(0, left - 1);
  right = std::min(width - 1, right + 1);
  top = std::max(0, top - 1);
  bottom = std::min(height, bottom + 1);
  who.textX = x + left;
  who.textY = y + top;
  who.text = Cut(grab, left, top, right - left + 1, bottom - top);
  return true;
}

// An untimed first run of each: it finds the logo's place on the screen
// (the windows are placed alike every time) and the greeting's under it,
// keeps how the greeting looks, and warms the file cache.
void Locate(Display* display, const Picture& logo, Contender& who) {
  const pid_t pid = Start(who.command, Detailed() ? "/dev/null" : "");
  std::optional<std::pair<int, int>> at;
  bool greeting = false;
  const auto start = Clock::now();
  while (!greeting && Clock::now() - start < kLogoTimeLimit) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    at = FindLogo(display, logo);
    if (at) {
      who.logoX = at->first;
      who.logoY = at->second;
      greeting = FindGreeting(display, logo, who);
    }
  }
  EndTree(pid);
  if (!at) throw std::runtime_error(std::string("the logo never showed for ") + who.name);
  if (!greeting)
    throw std::runtime_error(std::string("no greeting under the logo for ") + who.name);
  std::printf("%-8s logo found at %d,%d, greeting at %d,%d (%dx%d)\n", who.name, who.logoX,
              who.logoY, who.textX, who.textY, who.text.width, who.text.height);
}

double Median(std::vector<double> values);

// The phases in the order they came (by their medians), each with its
// median over the runs.
void PrintPhases(const Contender& who) {
  std::vector<std::pair<double, std::string>> order;
  for (const auto& [phase, times] : who.phases) order.emplace_back(Median(times), phase);
  std::sort(order.begin(), order.end());
  std::printf("%-8s phases, ms after its start (median of the runs):\n", who.name);
  double previous = 0;
  for (const auto& [at, phase] : order) {
    std::printf("    %-20s %7.1f  (+%.1f)\n", phase.c_str(), at, at - previous);
    previous = at;
  }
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
  // Both programs then write their phases to the standard error.
  if (Detailed()) setenv("QB_START_TRACE", "1", 1);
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
        who.seconds.push_back(result.seconds);
        who.textSeconds.push_back(result.textSeconds);
        who.pssMiB.push_back(result.pssMiB);
        if (result.ownMiB) who.ownMiB.push_back(*result.ownMiB);
        for (const auto& [phase, at] : result.phases) who.phases[phase].push_back(at);
        auto seconds = [](const std::optional<double>& s) {
          return s ? std::to_string(*s).substr(0, 5) : std::string("never shown");
        };
        std::printf(
            "run %d %-8s page text %s s, logo %s s, PSS %.0f MiB, own pages %s MiB\n", run + 1,
            who.name, seconds(result.textSeconds).c_str(), seconds(result.seconds).c_str(),
            result.pssMiB,
            result.ownMiB ? std::to_string(std::lround(*result.ownMiB)).c_str() : "unknown");
        std::fflush(stdout);
      }
    const Contender& minimal = contenders[0];
    const Contender& program = contenders[1];
    auto shownOf = [](const std::vector<std::optional<double>>& each) {
      std::vector<double> seconds;
      for (const auto& s : each)
        if (s) seconds.push_back(*s);
      return seconds;
    };
    auto shown = [&](const Contender& who) { return shownOf(who.seconds); };
    auto textShown = [&](const Contender& who) { return shownOf(who.textSeconds); };
    // Own pages are read from the page frames, which only root may see.
    for (const Contender& who : contenders)
      std::printf(
          "%-8s median of %zu: page text %.3f s, logo %.3f s, PSS %.0f MiB, own pages %s MiB\n",
          who.name, textShown(who).size(), Median(textShown(who)), Median(shown(who)),
          Median(who.pssMiB),
          who.ownMiB.empty() ? "unknown" : std::to_string(std::lround(Median(who.ownMiB))).c_str());
    // Run i of the program was started right after run i of the minimal one.
    std::vector<double> startRatios, textRatios, pssRatios;
    for (int run = 0; run < runs; ++run) {
      if (program.textSeconds[run] && minimal.textSeconds[run])
        textRatios.push_back(*program.textSeconds[run] / *minimal.textSeconds[run]);
      if (program.seconds[run] && minimal.seconds[run])
        startRatios.push_back(*program.seconds[run] / *minimal.seconds[run]);
      if (minimal.pssMiB[run] > 0) pssRatios.push_back(program.pssMiB[run] / minimal.pssMiB[run]);
    }
    std::vector<double> ownRatios;
    if (program.ownMiB.size() == minimal.ownMiB.size())
      for (std::size_t run = 0; run < program.ownMiB.size(); ++run)
        if (minimal.ownMiB[run] > 0) ownRatios.push_back(program.ownMiB[run] / minimal.ownMiB[run]);
    if (Detailed())
      for (const Contender& who : contenders) PrintPhases(who);
    std::printf(
        "page text on screen: quillbay %.3f s, minimal %.3f s (medians of %zu and %zu); "
        "quillbay/minimal ratio of medians %.2f, median of %zu pairs' ratios %.2f\n",
        Median(textShown(program)), Median(textShown(minimal)), textShown(program).size(),
        textShown(minimal).size(), Median(textShown(program)) / Median(textShown(minimal)),
        textRatios.size(), Median(textRatios));
    std::printf("ratio of medians quillbay/minimal: logo %.2f, PSS %.2f\n",
                Median(shown(program)) / Median(shown(minimal)),
                Median(program.pssMiB) / Median(minimal.pssMiB));
    std::printf("median of %zu pairs' ratios quillbay/minimal: logo %.2f, PSS %.2f\n",
                startRatios.size(), Median(startRatios), Median(pssRatios));
    if (!ownRatios.empty())
      std::printf(
          "own pages (each resident page of the process group once), ratio of medians %.2f, "
          "median of the pairs' ratios %.2f\n",
          Median(program.ownMiB) / Median(minimal.ownMiB), Median(ownRatios));
    XCloseDisplay(display);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "start_up_bench: %s\n", e.what());
    status = 1;
  }
  test::RemoveUserFolders();
  return status;
}
