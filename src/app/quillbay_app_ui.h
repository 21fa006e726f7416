#pragma once
#include <wx/app.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillbay {

class DesktopLinkOpener;
class FileNameStore;
class PostDraftStore;
class ServiceChoicesStore;
class MainWindow;
class SingleInstance;

// Program entry: the application object, its title, the main window and the
// name dialog, and the one place where failures that escape a handler end.
class QuillbayApp : public wxApp {
 public:
  QuillbayApp();
  ~QuillbayApp() override;
  bool OnInit() override;
  int OnRun() override;
  bool OnExceptionInMainLoop() override;
  void OnUnhandledException() override;

 private:
  bool PresentToLaterStart(const std::string& token);
  // SIGTERM and SIGINT, handled on the event loop: the post is kept and the
  // folder's lock let go, as when the window is closed.
  void EndAsClose();

  std::string activationToken_;
  std::unique_ptr<SingleInstance> instance_;
  bool handedOver_ = false;
  bool startingUp_ = true;
  std::optional<std::string> tokenOfWaitingStart_;
  std::vector<unsigned> signalWatches_;
  unsigned closeRetry_ = 0;
  std::unique_ptr<FileNameStore> nameStore_;
  std::unique_ptr<PostDraftStore> drafts_;
  std::unique_ptr<ServiceChoicesStore> serviceChoices_;
  std::unique_ptr<DesktopLinkOpener> opener_;
};

}  // namespace quillbay
