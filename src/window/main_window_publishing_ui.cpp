// The main window's side of posting through the networks' APIs: the one
// "учётные записи" dialog that every network's part has a page in, and the
// column's questions put to the part of the service's network.
#include "posting/accounts_dialog_ui.h"
#include "posting/bluesky_publishing_ui.h"
#include "posting/telegram_publishing_ui.h"
#include "publishing/bluesky_account.h"
#include "window/main_window_ui.h"

namespace quillbay {

AccountsDialog* MainWindow::AccountsWindow() {
  if (accountsDialog_) return accountsDialog_;
  accountsDialog_ = new AccountsDialog(this);
  // One page per network, in the order of the dialog's tabs.
  publishing_->AddAccountPage(*accountsDialog_);
  telegram_->AddAccountPage(*accountsDialog_);
  return accountsDialog_;
}

std::optional<ServiceOutcome> MainWindow::Published(std::string_view serviceId,
                                                    std::string_view url) const {
  if (serviceId == kBlueskyServiceId && publishing_) return publishing_->Published(url);
  if (serviceId == kTelegramServiceId && telegram_) return telegram_->Published(url);
  return std::nullopt;
}

bool MainWindow::OpenPreview(const CatalogueService& service) {
  if (service.id == kBlueskyServiceId && publishing_)
    return publishing_->OpenPreview(service, CurrentTexts());
  if (service.id == kTelegramServiceId && telegram_)
    return telegram_->OpenPreview(service, CurrentTexts());
  return false;
}

void MainWindow::MarkPublished() {
  // Published: the next-service key passes it by, as a service opened.
  for (const char* id : {kBlueskyServiceId, kTelegramServiceId})
    if (Published(id, round_.Url()))
      if (const auto index = round_.IndexOf(id)) round_.Mark(*index);
}

}  // namespace quillbay
