// Times one fill command on a loaded service page in the real engine.
// Run under a display, e.g.:
//   dbus-run-session -- xvfb-run -a build/bench/fill_bench [runs]
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "browser/navigation_interception.h"
#include "browser/webkit_browser_host_ui.h"
#include "services/fill_command.h"
#include "services/service_catalogue.h"
#include "support/fixture_server.h"
#include "support/gui_support.h"
#include "support/test_environment.h"

namespace {
class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};
}  // namespace

int main(int argc, char** argv) {
  using namespace quillbay;
  test::IsolateUserFolders();
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  wxApp::SetInstance(new BenchApp);
  if (!wxEntryStart(argc, argv)) return 1;
  wxTheApp->CallOnInit();
  {
    test::FixtureServer sites("service_sites.py");
    WebKitBrowserHost::UseHttpProxyForAllViews(sites.BaseUrl());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(800, 600));
    WebKitBrowserHost host(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(host.Control(), 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    NavigationState state;
    host.SetBeforeNavigate([&](std::string& a, bool& c) {
      InterceptNavigation(state, a, c, [](const std::string&) {});
    });
    test::PumpUntil([&] { return host.FinishedLoads() >= 1 && !host.IsLoading(); });
    const int before = host.FinishedLoads();
    host.Navigate(FindService("memori")->AddPageAddress());
    test::PumpUntil([&] { return host.FinishedLoads() > before && !host.IsLoading(); });

    std::map<InputField, std::string> fields = {{InputField::kUrl, "http://blog.example/post"},
                                                {InputField::kTitle, "Заголовок поста"},
                                                {InputField::kDescription, "Описание"},
                                                {InputField::kTags, "a, b, c"}};
    FillCommand command;
    FillEnvironment env{host, [&] { return state.currentAddress; },
                        [&](InputField f) { return fields[f]; }, [](const std::string&) {}};
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      command.Run(env);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("fill of memori (4 writes), %d runs: median %.3f ms, p90 %.3f ms, max %.3f ms\n",
                runs, ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back());
    frame->Destroy();
    test::PumpFor(50);
  }
  wxEntryCleanup();
  return 0;
}
