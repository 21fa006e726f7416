#include "app/quillbay_app_ui.h"

#include <glib-unix.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/stdpaths.h>

#include <csignal>

#include "app/desktop_link_opener_ui.h"
#include "app/program_identity_ui.h"
#include "browser/engine_settings_ui.h"
#include "browser/website_data.h"
#include "common/failure_report.h"
#include "common/maker.h"
#include "common/product.h"
#include "common/start_trace.h"
#include "instance/single_instance_ui.h"
#include "instance/window_activation_ui.h"
#include "profile/file_name_store.h"
#include "profile/name_dialog_ui.h"
#include "profile/post_draft_store.h"
#include "profile/preview_places.h"
#include "profile/service_choices_store.h"
#include "publishing/secret_store.h"
#include "sending/user_timer.h"
#include "services/catalogue_reading.h"
#include "widgets/message_boxes_ui.h"
#include "window/main_window_ui.h"

namespace quillbay {

namespace {

// Ends the dialogs that run a loop of their own, so that the main loop is
// the one running again; true when there was one. wx's dialogs end through
// wx, GTK's message dialogs (wx's message boxes) through GTK.
bool EndModalDialogs() {
  bool ended = false;
  for (wxWindow* candidate : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<wxDialog*>(candidate);
    if (dialog && dialog->IsModal()) {
      dialog->EndModal(wxID_CANCEL);
      ended = true;
    }
  }
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    if (GTK_IS_DIALOG(widget) && gtk_window_get_modal(GTK_WINDOW(widget)) &&
        gtk_widget_get_visible(widget)) {
      gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
      ended = true;
    }
  }
  g_list_free(windows);
  return ended;
}

}  // namespace

int RunProgram(int argc, char** argv) {
  TraceStartPhase("main");
  ChooseEngineEnvironment();
  // GTK names the program to the desktop by this (the Wayland app id, which
  // desktops match with the desktop entry's name) when it starts.
  NameProgramForDesktop();
  const std::string token = ActivationTokenOfThisStart();
  // Before anything reads or writes the user's files: a second start only
  // passes the focus on to the program already running.
  auto instance = std::make_unique<SingleInstance>();
  const SingleInstance::Start start =
      instance->Claim(FileNameStore::DefaultFolder(), token, [](const std::string& later) {
        auto* app = dynamic_cast<QuillbayApp*>(wxTheApp);
        return app && app->PresentToLaterStart(later);
      });
  if (start == SingleInstance::Start::kHandedOver) return 0;
  wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, kProductName);
  wxApp::SetInstance(new QuillbayApp(std::move(instance), start));
  return wxEntry(argc, argv);
}

QuillbayApp::QuillbayApp(std::unique_ptr<SingleInstance> instance, SingleInstance::Start start)
    : instance_(std::move(instance)), start_(start) {}

QuillbayApp::~QuillbayApp() {
  for (unsigned source : signalWatches_) g_source_remove(source);
  if (closeRetry_) g_source_remove(closeRetry_);
}

bool QuillbayApp::OnInit() {
  if (start_ == SingleInstance::Start::kNoAnswer) {
    // The start ends with an error status once the user has read why.
    ShowErrorBox(kNotAnsweringText);
    return false;
  }
  TraceStartPhase("toolkit-ready");
  NameApplicationForPeople();
  // The engine's processes take longest to come up: they start first (once
  // this start is known to be the one that runs) and come up while the window
  // is built.
  PrepareProgramWebView();
  TraceStartPhase("engine-started");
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
  keyring_ = std::make_shared<KeyringSecretStore>();
  services.accountsFile = nameStore_->SettingsFile();
  previewPlaces_ = std::make_unique<PreviewPlaceStore>(nameStore_->SettingsFile());
  services.previewPlaces = previewPlaces_.get();
  services.secrets = keyring_;
  if (const WebsiteDataPlaces places = PrepareWebsiteDataPlaces(); !places.dataFolder.empty())
    services.historyFile = places.dataFolder + "/history.sqlite";
  services.folderOpener = OpenFolderOnDesktop;
  services.unitCommands = std::make_shared<SpawnedCommands>();
  auto* window = new MainWindow(services);
  TraceStartPhase("window-built");
  SetTopWindow(window);
  window->SetNameDialog(new NameDialog(window, window->Profile()));
  // A logout or a kill asks the program to end: it ends as a close does.
  for (int signal : {SIGTERM, SIGINT}) {
    signalWatches_.push_back(g_unix_signal_add(
        signal,
        [](gpointer app) -> gboolean {
          static_cast<QuillbayApp*>(app)->EndAsClose();
          return G_SOURCE_CONTINUE;
        },
        this));
  }
  // The start-up's work is done before the window is first displayed.
  window->StartUp([this, window] {
    window->CentreOnPrimaryScreen();
    window->Show();
    TraceStartPhase("window-shown");
    startingUp_ = false;
    // A later start that came while this one was starting up passes its
    // focus on now.
    if (tokenOfWaitingStart_) PresentWithActivationToken(*window, *tokenOfWaitingStart_);
    tokenOfWaitingStart_.reset();
  });
  return true;
}

void QuillbayApp::EndAsClose() {
  if (closeRetry_) return;
  // A dialog's loop ends first; the window closes once the main loop runs
  // again (the code after a dialog may open another, which ends in turn).
  closeRetry_ = g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto* app = static_cast<QuillbayApp*>(data);
        if (EndModalDialogs()) return G_SOURCE_CONTINUE;
        app->closeRetry_ = 0;
        if (wxWindow* window = app->GetTopWindow(); window && !window->IsBeingDeleted())
          window->Close(true);
        else
          app->ExitMainLoop();
        return G_SOURCE_REMOVE;
      },
      this);
}

bool QuillbayApp::PresentToLaterStart(const std::string& token) {
  wxTopLevelWindow* window = WindowToPresent(dynamic_cast<wxTopLevelWindow*>(GetTopWindow()));
  if (!window && startingUp_ && !closeRetry_) {
    tokenOfWaitingStart_ = token;
    return true;
  }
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
