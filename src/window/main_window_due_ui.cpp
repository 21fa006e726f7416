// The main window's side of the scheduled posts: the sender that sends them
// while the window is open, given the history, the keyring, the services
// the posts are made with and the user timer for when it is closed.
#include <filesystem>

#include "publishing/feed_watch.h"
#include "window/due_sending_ui.h"
#include "window/main_window_ui.h"

namespace quillbay {

void MainWindow::CreateDueSending() {
  WindowDueSending::Services due;
  due.historyFile = services_.historyFile;
  due.secrets = services_.secrets;
  due.catalogue = [this] {
    std::vector<CatalogueService> catalogue;
    for (const auto& network : networks_) {
      const LineupEntry* entry = lineup_ ? lineup_->Find(network->Id()) : nullptr;
      if (entry && entry->fromCatalogue) catalogue.push_back(*entry->fromCatalogue);
    }
    return catalogue;
  };
  due.unitFolder = UserUnitFolder();
  // The headless sender is installed beside the program.
  due.senderPath =
      (std::filesystem::path(services_.programPath).parent_path() / "quillbay-send-due").string();
  due.commands = services_.unitCommands;
  due.historyChanged = [this] { OnHistoryChanged(); };
  WindowDueSending::Clock clock = services_.wallClock;
  if (!clock) clock = &FeedWatch::SystemSeconds;
  dueSending_ = std::make_unique<WindowDueSending>(
      services_.historyFile.empty() ? nullptr : history_.get(), std::move(due), std::move(clock));
}

}  // namespace quillbay
