#pragma once
#include <wx/app.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instance/single_instance_ui.h"

namespace quillbay {

class PreviewPlaceStore;
class DesktopLinkOpener;
class KeyringSecretStore;
class FileNameStore;
class PostDraftStore;
class ServiceChoicesStore;
class MainWindow;

// The program: a later start hands its activation token over to the
// program already running with these settings and ends before the window
// toolkit starts (a second start takes a few milliseconds); otherwise runs
// the application. Returns the process's exit status.
int RunProgram(int argc, char** argv);

// Program entry: the application object, its title, the main window and the
// name dialog, and the one place where failures that escape a handler end.
class QuillbayApp : public wxApp {
 public:
  // `instance` holds the settings folder when `start` is kRun.
  QuillbayApp(std::unique_ptr<SingleInstance> instance, SingleInstance::Start start);
  ~QuillbayApp() override;
  bool OnInit() override;
  bool OnExceptionInMainLoop() override;
  void OnUnhandledException() override;

  // Raises the window for a later start; false when this program is closing.
  bool PresentToLaterStart(const std::string& token);

 private:
  // SIGTERM and SIGINT, handled on the event loop: the post is kept and the
  // folder's lock let go, as when the window is closed.
  void EndAsClose();

  std::unique_ptr<SingleInstance> instance_;
  SingleInstance::Start start_;
  bool startingUp_ = true;
  std::optional<std::string> tokenOfWaitingStart_;
  std::vector<unsigned> signalWatches_;
  unsigned closeRetry_ = 0;
  std::unique_ptr<FileNameStore> nameStore_;
  std::unique_ptr<PostDraftStore> drafts_;
  std::unique_ptr<ServiceChoicesStore> serviceChoices_;
  std::unique_ptr<DesktopLinkOpener> opener_;
  std::unique_ptr<PreviewPlaceStore> previewPlaces_;
  std::shared_ptr<KeyringSecretStore> keyring_;
};

}  // namespace quillbay
