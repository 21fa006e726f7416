#pragma once
#include <wx/app.h>

#include <memory>
#include <string>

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

  std::string activationToken_;
  std::unique_ptr<SingleInstance> instance_;
  bool handedOver_ = false;
  std::unique_ptr<FileNameStore> nameStore_;
  std::unique_ptr<PostDraftStore> drafts_;
  std::unique_ptr<ServiceChoicesStore> serviceChoices_;
  std::unique_ptr<DesktopLinkOpener> opener_;
};

}  // namespace quillbay
