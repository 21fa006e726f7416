// The main window's side of posting through the networks' APIs: the parts
// of the networks, the one "учётные записи" dialog that each has a page in,
// the view lent to a server's sign-in page, and the column's questions put
// to the part of the service's network.
#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_publishing_ui.h"
#include "networks/mastodon/mastodon_client.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/telegram/telegram_publishing_ui.h"
#include "posting/accounts_dialog_ui.h"
#include "services/share_address.h"
#include "window/main_window_ui.h"

namespace quillbay {

void MainWindow::CreatePublishing() {
  publishing_ = std::make_unique<BlueskyPublishing>(
      this, BlueskyPublishingServices{
                services_.accounts, services_.secrets, services_.historyFile,
                [this](const CatalogueService& service) { OpenSharePage(service); },
                [this] { OnHistoryChanged(); }, [this] { return AccountsWindow(); }});
  // One history of posts for every network.
  mastodon_ = std::make_unique<MastodonPublishing>(
      this, MastodonPublishingServices{
                services_.accounts, services_.secrets, publishing_->History(),
                [this] { return choices_.mastodonInstance; },
                [this](const std::string& address) { OpenSignInPage(address); },
                [this] { LeaveSignInPage(); },
                [this](const CatalogueService& service) { OpenSharePage(service); },
                [this] { OnHistoryChanged(); }, [this] { return AccountsWindow(); }});
  // The server sends the view back to the program's own address whenever it
  // likes: it is caught always, and only a sign-in under way answers it.
  // The share page counts as the user's server does: a server given in an
  // earlier run whose figures are not known yet is asked now.
  if (!choices_.mastodonInstance.empty() && !mastodon_->ShareLimits(choices_.mastodonInstance))
    mastodon_->LearnShareLimits(choices_.mastodonInstance);
  browser_->SetCaughtAddress(kMastodonRedirect, [this](const std::string& address) {
    if (mastodon_) mastodon_->OnRedirect(address);
  });
  TelegramPublishingServices telegram{services_.telegramChannels, services_.secrets,
                                      publishing_->History()};
  if (!services_.telegramApi.empty()) telegram.api = services_.telegramApi;
  telegram.openSharePage = [this](const CatalogueService& service) { OpenSharePage(service); };
  telegram.openInView = [this](const std::string& address) { browser_->Navigate(address); };
  telegram.historyChanged = [this] { OnHistoryChanged(); };
  telegram.accountsDialog = [this] { return AccountsWindow(); };
  telegram_ = std::make_unique<TelegramPublishing>(this, std::move(telegram));
}

AccountsDialog* MainWindow::AccountsWindow() {
  if (accountsDialog_) return accountsDialog_;
  accountsDialog_ = new AccountsDialog(this);
  // One page per network, in the order of the dialog's tabs.
  publishing_->AddAccountPage(*accountsDialog_);
  mastodon_->AddAccountPage(*accountsDialog_);
  telegram_->AddAccountPage(*accountsDialog_);
  return accountsDialog_;
}

void MainWindow::ShowAccountsDialog() {
  // At the first network not connected yet, which is what the user most
  // likely comes to do; with every one connected, at the first.
  if (!publishing_->Connected())
    publishing_->ShowAccountsDialog();
  else if (!mastodon_->Connected())
    mastodon_->ShowAccountsDialog();
  else if (!telegram_->Connected())
    telegram_->ShowAccountsDialog();
  else
    publishing_->ShowAccountsDialog();
}

void MainWindow::OpenSignInPage(const std::string& address) {
  // A second sign-in page keeps the page from before the first.
  if (!signInPageShown_) {
    const std::string& shown = navigator_->CurrentAddress();
    beforeSignIn_ = IsWebAddress(shown) ? shown : std::string();
  }
  signInPageShown_ = true;
  browser_->Navigate(address);
}

void MainWindow::LeaveSignInPage() {
  signInPageShown_ = false;
  if (beforeSignIn_.empty())
    navigator_->ShowPage("P1");
  else
    browser_->Navigate(beforeSignIn_);
  beforeSignIn_.clear();
}

std::optional<ServiceOutcome> MainWindow::Published(std::string_view serviceId,
                                                    std::string_view url) const {
  if (serviceId == kBlueskyServiceId && publishing_) return publishing_->Published(url);
  if (serviceId == kMastodonServiceId && mastodon_) return mastodon_->Published(url);
  if (serviceId == kTelegramServiceId && telegram_) return telegram_->Published(url);
  return std::nullopt;
}

bool MainWindow::OpenPreview(const CatalogueService& service) {
  if (service.id == kBlueskyServiceId && publishing_)
    return publishing_->OpenPreview(service, CurrentTexts());
  if (service.id == kMastodonServiceId && mastodon_)
    return mastodon_->OpenPreview(service, CurrentTexts());
  if (service.id == kTelegramServiceId && telegram_)
    return telegram_->OpenPreview(service, CurrentTexts());
  return false;
}

void MainWindow::MarkPublished() {
  // Published: the next-service key passes it by, as a service opened.
  for (const char* id : {kBlueskyServiceId, kMastodonServiceId, kTelegramServiceId})
    if (Published(id, round_.Url()))
      if (const auto index = round_.IndexOf(id)) round_.Mark(*index);
}

}  // namespace quillbay
