// Posting to three networks at once against the slowest alone: each
// network's server answers a post after a delay set here (Bluesky the
// reference PDS behind the tests' proxy, Mastodon and Telegram the tests'
// own servers), the main window with an account on each; the time from
// "опубликовать отмеченные" to the last row's "опубликовано", with every row
// ticked and with only the slowest network's, taken in turns, and the
// window's longest gap between two ticks of a 10 ms timer meanwhile.
// Run by hand, under a display and a keyring of its own:
//   xvfb-run -a -s "-screen 0 1280x1024x24" tests/pds/with_keyring.sh \
//     build/bench/publish_bench [runs] [bluesky ms] [mastodon ms] [telegram ms]
#include <wx/init.h>

#include <vector>

#include "browser/web_context_ui.h"
#include "network_desk.h"
#include "networks/bluesky/bluesky_publishing_ui.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/telegram/telegram_publishing_ui.h"
#include "widgets/message_boxes_ui.h"

namespace {

using namespace quillbay;
using namespace quillbay::bench;

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const int blueskyMs = argc > 2 ? std::atoi(argv[2]) : 150;
  const int mastodonMs = argc > 3 ? std::atoi(argv[3]) : 300;
  const int telegramMs = argc > 4 ? std::atoi(argv[4]) : 150;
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
    desk.SetDelays(blueskyMs, mastodonMs, telegramMs);
    MainWindow* window = ShowWindow(desk);
    test::PumpFor(2000);  // the start page settles
    SetTexts(*window, desk.ArticleUrl(0), 0);
    window->OpenPublishing();
    if (!test::PumpUntil(
            [&] {
              return window->Publishing() && window->Publishing()->IsShownOnScreen() &&
                     window->Publishing()->ShownRows().size() == 3;
            },
            30000))
      throw std::runtime_error("the publishing window has not three rows");
    // The slowest by the delays set; Mastodon on a tie, its default.
    const NetworkPart* slowest = &window->Network<MastodonPublishing>();
    if (blueskyMs > std::max(mastodonMs, telegramMs))
      slowest = &window->Network<BlueskyPublishing>();
    else if (telegramMs > std::max(mastodonMs, blueskyMs))
      slowest = &window->Network<TelegramPublishing>();

    PostOnce(*window, desk, 1, nullptr);  // the first of each: connections, caches
    PostOnce(*window, desk, 2, slowest);
    std::vector<double> all, alone;
    double largestGap = 0;
    for (int i = 0; i < runs; ++i) {
      const Round together = PostOnce(*window, desk, 10 + 2 * i, nullptr);
      const Round single = PostOnce(*window, desk, 11 + 2 * i, slowest);
      all.push_back(together.ms);
      alone.push_back(single.ms);
      largestGap = std::max({largestGap, together.largestGapMs, single.largestGapMs});
    }
    const double allMs = Median(all), aloneMs = Median(alone);
    std::printf(
        "publish_bench: delays Bluesky %d ms, Mastodon %d ms, Telegram %d ms, medians of %d: "
        "three networks %.0f ms, %s alone %.0f ms, ratio %.3f (goal at most 1.15); longest gap "
        "between 10 ms ticks %.1f ms (goal at most 16 ms); error boxes %d\n",
        blueskyMs, mastodonMs, telegramMs, runs, allMs, std::string(slowest->Id()).c_str(), aloneMs,
        allMs / aloneMs, largestGap, boxes);
    std::fflush(stdout);
    window->Destroy();
    test::PumpFor(100);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "publish_bench: %s\n", e.what());
    status = 1;
  }
  SetMessageBoxHook({});
  wxEntryCleanup();
  CloseProgramWebContext();
  test::RemoveUserFolders();
  return status;
}
