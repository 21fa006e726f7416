// The history as the journal and the ticks read it, at the size of a
// blogger's many years: posts with an outcome for every service of a round,
// written through the history's own code. Measures the journal's first page
// (a connection of its own, as the journal's worker opens it, and the page
// through the worker to the waiting thread), a filter by a word, the ticks
// for an address not posted yet (LatestForAddress), the history's opening
// as the window opens it at its start, and the file's size per post (history_window_bench has the
// program's start and the journal on screen with such a history). Run by hand, no display needed:
//   build/bench/history_bench [posts] [services] [runs]
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "history_making.h"
#include "publishing/history_journal.h"
#include "publishing/journal_reading.h"
#include "support/task_queue.h"
#include "support/test_environment.h"

namespace {

using namespace quillbay;
using bench::AddPosts;
using bench::PostNumber;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <class Work>
double MedianMs(int runs, Work&& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    work();
    times.push_back(Ms(Clock::now() - t0));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

long long FileBytes(const std::string& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 ? static_cast<long long>(s.st_size) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int posts = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int services = argc > 2 ? std::atoi(argv[2]) : 30;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 21;
  if (posts < 1 || services < 1 || runs < 1) {
    std::fprintf(stderr, "usage: history_bench [posts] [services] [runs]\n");
    return 2;
  }
  test::IsolateUserFolders();
  const std::string path = test::MakeTempDir("history-bench") + "/history.sqlite";
  double writeMs = 0;
  {
    auto history = PostHistory::Open(path, nullptr);
    if (!history) {
      std::fprintf(stderr, "history_bench: no history at %s\n", path.c_str());
      return 1;
    }
    const auto t0 = Clock::now();
    AddPosts(*history, posts, services);
    writeMs = Ms(Clock::now() - t0);
  }
  // Closed: the write-ahead log is folded into the file.
  const double bytesPerPost =
      static_cast<double>(FileBytes(path) + FileBytes(path + "-wal")) / posts;

  const double openAndFirstPage = MedianMs(runs, [&] {
    HistoryReader reader(path);
    const JournalPage page = reader.Page({"", std::nullopt, 100});
    if (page.posts.size() != std::min<std::size_t>(100, posts)) std::abort();
  });
  HistoryReader reader(path);
  const double firstPage = MedianMs(runs, [&] { reader.Page({"", std::nullopt, 100}); });
  std::size_t listed = 0;
  const double everyPost = MedianMs(std::max(1, runs / 4), [&] {
    listed = 0;
    JournalQuery query{"", std::nullopt, 1000};
    for (;;) {
      const JournalPage page = reader.Page(query);
      listed += page.posts.size();
      if (!page.next) break;
      query.after = page.next;
    }
  });
  std::size_t matched = 0;
  const double filterFirstPage = MedianMs(runs, [&] {
    matched = reader.Page({"горы", std::nullopt, 100}).posts.size();
  });
  std::size_t matchedAll = 0;
  const double filterAll = MedianMs(std::max(1, runs / 4), [&] {
    matchedAll = 0;
    JournalQuery query{"горы", std::nullopt, 1000};
    for (;;) {
      const JournalPage page = reader.Page(query);
      matchedAll += page.posts.size();
      if (!page.next) break;
      query.after = page.next;
    }
  });

  // Through the worker, as the journal's window gets it: from the request
  // to the first page on the waiting thread, a new reading each time.
  const double workerFirstPage = MedianMs(runs, [&] {
    test::TaskQueue gui;
    JournalReading reading(path, {}, gui.Poster());
    bool arrived = false;
    reading.List("", [&](const JournalListing&) { arrived = true; });
    if (!gui.RunUntil([&] { return arrived; })) std::abort();
  });

  // As the main window opens it while it is made, before it is shown: this
  // file, and an empty one.
  const double openBig = MedianMs(runs, [&] {
    if (!PostHistory::Open(path, nullptr)) std::abort();
  });
  const std::string emptyPath = test::MakeTempDir("empty-history") + "/history.sqlite";
  PostHistory::Open(emptyPath, nullptr);
  const double openEmpty = MedianMs(runs, [&] {
    if (!PostHistory::Open(emptyPath, nullptr)) std::abort();
  });

  auto history = PostHistory::Open(path, nullptr);
  const double ticksNew = MedianMs(runs * 10, [&] {
    if (!history->LatestForAddress("https://blog.example/new-post/").empty()) std::abort();
  });
  const double ticksPosted = MedianMs(runs * 10, [&] {
    if (history->LatestForAddress(PostNumber(posts / 2).url).size() !=
        static_cast<std::size_t>(services))
      std::abort();
  });

  std::printf(
      "history_bench: %d posts x %d services (written in %.0f ms), medians of %d: "
      "journal first page %.2f ms (open+page %.2f ms, through the worker %.2f ms), "
      "every post %.1f ms (%zu), filter \"горы\" first page %.2f ms (%zu), all %.1f ms (%zu), "
      "ticks for a new address %.3f ms, for a posted one %.3f ms, "
      "opening the history %.2f ms (an empty one %.2f ms), "
      "%.0f bytes per post; first page / every post %.4f\n",
      posts, services, writeMs, runs, firstPage, openAndFirstPage, workerFirstPage, everyPost,
      listed, filterFirstPage, matched, filterAll, matchedAll, ticksNew, ticksPosted, openBig,
      openEmpty, bytesPerPost, firstPage / everyPost);
  history.reset();
  test::RemoveUserFolders();
  return 0;
}
