// Times a four-field fill on a loaded service page in the real engine, and
// one bare script round trip on the same page, in the same run.
// Run under a display, e.g.:
//   dbus-run-session -- xvfb-run -a build/bench/fill_bench [runs]
#include <glib.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "browser/navigation_interception.h"
#include "browser/page_step.h"
#include "browser/web_context_ui.h"
#include "browser/webkit_browser_host_ui.h"
#include "services/bookmark_services.h"
#include "services/fill_command.h"
#include "services/fill_recipes.h"
#include "support/fixture_server.h"
#include "support/gui_support.h"
#include "support/test_environment.h"

namespace {
class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// Milliseconds from `start` until `done` holds, running the engine's loop
// without the test helpers' naps, which would be most of what is measured.
double TimeUntil(const std::function<void()>& start, const bool& done) {
  const auto t0 = std::chrono::steady_clock::now();
  start();
  while (!done) g_main_context_iteration(nullptr, TRUE);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  using namespace quillbay;
  test::IsolateUserFolders();
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  wxApp::SetInstance(new BenchApp);
  if (!wxEntryStart(argc, argv)) return 1;
  wxTheApp->CallOnInit();
  {
    test::FixtureServer sites("service_sites.py");
    WebKitBrowserHost::UseHttpProxyForAllViews(sites.BaseUrl());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(800, 600));
    auto host = std::make_unique<WebKitBrowserHost>(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(host->Control(), 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    NavigationState state;
    host->SetBeforeNavigate([&](std::string& a, bool& c) {
      InterceptNavigation(state, a, c, [](const std::string&) {});
    });
    test::PumpUntil([&] { return host->FinishedLoads() >= 1 && !host->IsLoading(); });
    const int before = host->FinishedLoads();
    host->Navigate(FindService("memori")->AddPageAddress());
    test::PumpUntil([&] { return host->FinishedLoads() > before && !host->IsLoading(); });

    std::map<InputField, std::string> fields = {{InputField::kUrl, "http://blog.example/post"},
                                                {InputField::kTitle, "Заголовок поста"},
                                                {InputField::kDescription, "Описание"},
                                                {InputField::kTags, "a, b, c"}};
    FillCommand command;
    const FillEnvironment env{*host, [&] { return state.currentAddress; },
                              [&](InputField f) { return fields[f]; }, [](const std::string&) {}};
    // The parts between the two: the step's script with nothing to do (its
    // text sent and compiled, its answer converted), and the bare round trip
    // carrying the fill's request.
    const std::string request = PageStepJson(
        PageStepOf(FindRecipe("memori")->first, [&](InputField f) { return fields[f]; }));
    const std::string emptyRequest = PageStepJson(PageStep{});
    std::vector<double> fill, trip, emptyStep, tripWithRequest;
    std::size_t filled = 0;
    auto call = [&](const std::string& body, const std::string& text) {
      bool answered = false;
      return TimeUntil(
          [&] {
            host->CallScript(body, text,
                             [&](const WebKitBrowserHost::ScriptResult&) { answered = true; });
          },
          answered);
    };
    // Taken in turns, so a busy spell of the machine weighs on both.
    for (int i = 0; i < runs; ++i) {
      bool ended = false;
      fill.push_back(TimeUntil(
          [&] {
            command.Start(env, [&](const std::vector<std::size_t>& services) {
              filled += services.size();
              ended = true;
            });
          },
          ended));
      bool answered = false;
      trip.push_back(TimeUntil(
          [&] {
            host->CallScript("return true;", {},
                             [&](const WebKitBrowserHost::ScriptResult&) { answered = true; });
          },
          answered));
      emptyStep.push_back(call(PageStepScript(), emptyRequest));
      tripWithRequest.push_back(call("return true;", request));
    }
    const double fillMedian = Median(fill), tripMedian = Median(trip);
    std::printf("fill of memori (4 writes), %d runs: median %.3f ms (%zu filled)\n", runs,
                fillMedian, filled);
    std::printf("bare script round trip, %d runs: median %.3f ms\n", runs, tripMedian);
    std::printf("bare round trip with the fill's request (%zu bytes): median %.3f ms\n",
                request.size(), Median(tripWithRequest));
    std::printf("step script (%zu bytes) with nothing to do: median %.3f ms\n",
                PageStepScript().size(), Median(emptyStep));
    std::printf("fill / round trip: %.2f\n", fillMedian / tripMedian);
    host.reset();
    frame->Destroy();
    test::PumpFor(50);
  }
  // As the test programs do: the engine's helper processes end before the
  // home they write into goes, and the toolkit's before that.
  CloseProgramWebContext();
  wxEntryCleanup();
  test::RemoveUserFolders();
  return 0;
}
