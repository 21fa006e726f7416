#include "app/quillbay_app_ui.h"

#include <glib.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "app/desktop_link_opener_ui.h"
#include "app/main_window_ui.h"
#include "app/single_instance_ui.h"
#include "app/window_activation_ui.h"
#include "browser/engine_settings_ui.h"
#include "common/failure_report.h"
#include "common/maker.h"
#include "common/product.h"
#include "profile/file_name_store.h"
#include "profile/name_dialog_ui.h"
#include "profile/post_draft_store.h"
#include "profile/service_choices_store.h"
#include "services/catalogue_reading.h"
#include "widgets/message_boxes_ui.h"

namespace quillbay {

QuillbayApp::QuillbayApp() : activationToken_(ActivationTokenOfThisStart()) {
  // GTK names the program to the desktop by this: the Wayland app id, which
  // desktops match with the desktop entry's name.
  g_set_prgname(kDesktopId);
}
QuillbayApp::~QuillbayApp() = default;

bool QuillbayApp::OnInit() {
  // Before anything reads or writes the user's files: a second start only
  // passes the focus on to the program already running.
  instance_ = std::make_unique<SingleInstance>();
  const SingleInstance::Start start =
      instance_->Claim(FileNameStore::DefaultFolder(), activationToken_,
                       [this](const std::string& token) { return PresentToLaterStart(token); });
  handedOver_ = start == SingleInstance::Start::kHandedOver;
  if (start != SingleInstance::Start::kRun) return handedOver_;
  // The engine's processes take longest to come up: they start first (once
  // this start is known to be the one that runs) and come up while the window
  // is built.
  PrepareProgramWebView();
  wxInitAllImageHandlers();
  SetAppName(kProductName);
  // wxGTK gives every window this name as its X class (WM_CLASS), which the
  // desktop entry names in StartupWMClass to match windows to the entry; so it
  // is the bare product name, without the version that the titles carry.
  SetAppDisplayName(kProductName);
  InstallErrorBoxAsFailureReporter();

  nameStore_ = std::make_unique<FileNameStore>();
  drafts_ = std::make_unique<PostDraftStore>(nameStore_->SettingsFile());
  serviceChoices_ = std::make_unique<ServiceChoicesStore>(nameStore_->SettingsFile());
  opener_ = std::make_unique<DesktopLinkOpener>();
  MainWindowServices services{*nameStore_,
                              FeedTimeLimits{},
                              AdvertFeedAddress(),
                              *opener_,
                              wxStandardPaths::Get().GetExecutablePath().utf8_string(),
                              maker::kBlogAddress,
                              drafts_.get()};
  services.serviceChoices = serviceChoices_.get();
  if (!nameStore_->Folder().empty())
    services.servicesFile = nameStore_->Folder() + "/" + kServicesFileName;
  services.folderOpener = [](const std::string& folder) {
    // wx would report a failure in a box of its own.
    wxLogNull quiet;
    wxLaunchDefaultApplication(wxString::FromUTF8(folder));
  };
  auto* window = new MainWindow(services);
  SetTopWindow(window);
  window->SetNameDialog(new NameDialog(window, window->Profile()));
  // The start-up's work is done before the window is first displayed.
  window->StartUp([window] {
    window->CentreOnPrimaryScreen();
    window->Show();
  });
  return true;
}

int QuillbayApp::OnRun() { return handedOver_ ? 0 : wxApp::OnRun(); }

bool QuillbayApp::PresentToLaterStart(const std::string& token) {
  wxTopLevelWindow* window = WindowToPresent(dynamic_cast<wxTopLevelWindow*>(GetTopWindow()));
  if (!window) return false;
  PresentWithActivationToken(*window, token);
  return true;
}

bool QuillbayApp::OnExceptionInMainLoop() {
  // Anything that escaped a handler is shown in the standard error box and
  // the program goes on with the next event.
  ReportFailure(std::current_exception());
  return true;
}

void QuillbayApp::OnUnhandledException() { ReportFailure(std::current_exception()); }

}  // namespace quillbay
