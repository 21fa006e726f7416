// The main window's side of the scheduled posts: the sender that sends them
// while the window is open, given the history, the keyring, the services
// the posts are made with and the user timer for when it is closed; and the
// blog's new entries that the program announces itself.
#include <wx/listbook.h>

#include <filesystem>
#include <iostream>

#include "networks/registry.h"
#include "posting/accounts_dialog_ui.h"
#include "publishing/feed_watch.h"
#include "sending/self_announcing.h"
#include "window/due_sending_ui.h"
#include "window/main_window_ui.h"
#include "window/self_announcing_ui.h"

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

void MainWindow::AddSelfAnnouncing(AccountsDialog& dialog, std::string_view network) {
  // The network's page is the one it has just added.
  if (!services_.accountsFile || dialog.Pages()->GetPageCount() == 0) return;
  wxWindow* page = dialog.Pages()->GetPage(dialog.Pages()->GetPageCount() - 1);
  AddSelfAnnouncingControls(page, SelfAnnouncingStore(*services_.accountsFile),
                            std::string(network));
}

void MainWindow::AnnounceByItself(const std::vector<PostTexts>& entries) {
  // Only networks that post through their API: a form or share service is
  // never filled or opened without the user.
  if (!services_.accountsFile || services_.historyFile.empty() || entries.empty()) return;
  const SelfAnnouncingStore store(*services_.accountsFile);
  ScheduledPosts scheduled(*history_);
  const std::int64_t now = services_.wallClock ? services_.wallClock() : FeedWatch::SystemSeconds();
  bool made = false;
  for (const auto& part : networks_) {
    const SelfAnnouncing choice = store.Load(part->Id());
    const std::optional<NetworkAccount> account = part->SendingAccount();
    const quillbay::Network* network = quillbay::NetworkOf(part->Id());
    if (!choice.on || !account || !network) continue;
    const std::int64_t delay =
        services_.announcingDelay ? services_.announcingDelay->count() : choice.delayMinutes * 60;
    // The oldest first, so that the countdowns end in the blog's order.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
      try {
        ScheduleAnnouncement(scheduled, *network, *account, *entry, delay, now);
        made = true;
      } catch (const HistoryError& e) {
        std::cerr << "a new entry could not be announced by itself: " << e.what() << '\n';
      }
    }
  }
  if (made) OnHistoryChanged();
}

}  // namespace quillbay
