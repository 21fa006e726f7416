#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "browser/engine_settings_ui.h"
#include "browser/web_context_ui.h"
#include "support/test_environment.h"
#include "widgets/message_boxes_ui.h"

namespace {

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// wx and the browser engine start once per test program, when the first test
// runs, so that listing the tests needs no display.
class GuiEnvironment : public ::testing::Environment {
 public:
  GuiEnvironment(int argc, char** argv) : argc_(argc), argv_(argv) {}
  void SetUp() override {
    wxApp::SetInstance(new TestApp);
    ASSERT_TRUE(wxEntryStart(argc_, argv_)) << "no display?";
    ASSERT_TRUE(wxTheApp->CallOnInit());
    // Failures end in the standard error box, which tests answer through the
    // message box hook.
    quillbay::InstallErrorBoxAsFailureReporter();
    // wx's own log messages go to standard error: a log window would wait
    // for a person.
    delete wxLog::SetActiveTarget(new wxLogStderr);
  }
  void TearDown() override {
    wxTheApp->OnExit();
    wxEntryCleanup();
  }

 private:
  int argc_;
  char** argv_;
};

}  // namespace

int main(int argc, char** argv) {
  quillbay::test::IsolateUserFolders();
  // The engine's environment as the program sets it for itself.
  quillbay::ChooseEngineEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new GuiEnvironment(argc, argv));
  const int result = RUN_ALL_TESTS();
  // Letting the engine go ends its helper processes, which write into the
  // temporary home until then.
  quillbay::CloseProgramWebContext();
  quillbay::test::RemoveUserFolders();
  return result;
}
