#pragma once
#include <wx/app.h>

#include <memory>

namespace quillbay {

class DesktopLinkOpener;
class FileNameStore;
class PostDraftStore;
class ServiceChoicesStore;
class MainWindow;

// Program entry: the application object, its title, the main window and the
// name dialog, and the one place where failures that escape a handler end.
class QuillbayApp : public wxApp {
 public:
  QuillbayApp();
  ~QuillbayApp() override;
  bool OnInit() override;
  bool OnExceptionInMainLoop() override;
  void OnUnhandledException() override;

 private:
  std::unique_ptr<FileNameStore> nameStore_;
  std::unique_ptr<PostDraftStore> drafts_;
  std::unique_ptr<ServiceChoicesStore> serviceChoices_;
  std::unique_ptr<DesktopLinkOpener> opener_;
};

}  // namespace quillbay
