// The main window's side of posting through the networks' APIs: the parts
// of the networks, the one "учётные записи" dialog that each has a page in,
// the view lent to a server's sign-in page, and the column's questions put
// to the part of the service's network.
#include <wx/textctrl.h>

#include <algorithm>

#include "networks/registry_ui.h"
#include "posting/accounts_dialog_ui.h"
#include "posting/publishing_window_ui.h"
#include "sending/user_timer.h"
#include "services/share_address.h"
#include "widgets/guarded_ui.h"
#include "window/due_sending_ui.h"
#include "window/main_window_ui.h"

namespace quillbay {

void MainWindow::CreatePublishing() {
  // One history of posts for every network.
  history_ = OpenSharedHistory(services_.historyFile);
  NetworkPartServices shared;
  shared.settingsFile = services_.accountsFile;
  shared.secrets = services_.secrets;
  shared.history = history_.get();
  shared.apis = services_.networkApis;
  shared.openSharePage = [this](const CatalogueService& service) { OpenSharePage(service); };
  shared.openInView = [this](const std::string& address) { browser_->Navigate(address); };
  shared.openSignInPage = [this](const std::string& address) { OpenSignInPage(address); };
  shared.signInPageDone = [this] { LeaveSignInPage(); };
  shared.catchAddress = [this](std::string prefix, std::function<void(const std::string&)> caught) {
    browser_->SetCaughtAddress(std::move(prefix), std::move(caught));
  };
  shared.shareServer = [this] { return choices_.shareServer; };
  shared.historyChanged = [this] { OnHistoryChanged(); };
  shared.accountsDialog = [this] { return AccountsWindow(); };
  shared.publishingWindow = [this] { return PublishingWindowMade(); };
  // The written texts belong to the post of the URL field's address.
  shared.editedText = [this](std::string_view id,
                             std::string_view url) -> std::optional<std::string> {
    const std::string* text = url == round_.Url() ? round_.EditedText(id) : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
  };
  shared.keepEditedText = [this](std::string_view id, std::string_view url,
                                 std::optional<std::string> text) {
    if (url != round_.Url()) return;
    if (text)
      round_.SetEditedText(id, std::move(*text));
    else
      round_.ForgetEditedText(id);
    keepPostTimer_.StartOnce(500);
  };
  shared.chosenPictures = [this](std::string_view id,
                                 std::string_view url) -> std::optional<std::string> {
    const std::string* kept = url == round_.Url() ? round_.ChosenPictures(id) : nullptr;
    return kept ? std::optional<std::string>(*kept) : std::nullopt;
  };
  shared.keepChosenPictures = [this](std::string_view id, std::string_view url,
                                     std::optional<std::string> kept) {
    if (url != round_.Url()) return;
    if (kept)
      round_.SetChosenPictures(id, std::move(*kept));
    else
      round_.ForgetChosenPictures(id);
    keepPostTimer_.StartOnce(500);
  };
  keepPostTimer_.Bind(wxEVT_TIMER, Guarded([this](wxTimerEvent&) { KeepPost(); }));
  // One fetch of a post's card picture serves every network's card.
  shared.pictures = std::make_shared<PostPictures>();
  shared.scheduledChanged = [this] {
    RenewSendingTimer();
    if (dueSending_) dueSending_->ScheduleChanged();
  };
  shared.catalogueService = [this](std::string_view id) -> std::optional<CatalogueService> {
    const LineupEntry* entry = lineup_ ? lineup_->Find(id) : nullptr;
    if (!entry || !entry->fromCatalogue) return std::nullopt;
    return *entry->fromCatalogue;
  };
  networks_ = MakeNetworkParts(this, shared);
}

wxRect MainWindow::FieldsScreenRect() const {
  wxRect fields = ui_.urlField->GetScreenRect();
  for (const wxWindow* field : {ui_.titleField, ui_.descriptionField, ui_.tagsField})
    fields.Union(field->GetScreenRect());
  return fields;
}

wxRect MainWindow::ColumnScreenRect() const {
  return ui_.serviceColumn->IsShownOnScreen() ? ui_.serviceColumn->GetScreenRect() : wxRect();
}

AccountsDialog* MainWindow::AccountsWindow() {
  if (accountsDialog_) return accountsDialog_;
  accountsDialog_ = new AccountsDialog(this);
  // One page per network, in the order of the dialog's tabs.
  for (const auto& network : networks_) {
    network->AddAccountPage(*accountsDialog_);
    AddSelfAnnouncing(*accountsDialog_, network->Id());
  }
  return accountsDialog_;
}

void MainWindow::ShowAccountsDialog() {
  if (networks_.empty()) return;
  // At the first network not connected yet, which is what the user most
  // likely comes to do; with every one connected, at the first.
  NetworkPart* shown = networks_.front().get();
  for (const auto& network : networks_)
    if (!network->Connected()) {
      shown = network.get();
      break;
    }
  shown->ShowAccountsDialog();
}

NetworkPart* MainWindow::NetworkOf(std::string_view serviceId) const {
  for (const auto& network : networks_)
    if (network->Id() == serviceId) return network.get();
  return nullptr;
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
  const NetworkPart* network = NetworkOf(serviceId);
  return network ? network->Published(url) : std::nullopt;
}

bool MainWindow::OpenPublishingAt(const CatalogueService& service) {
  NetworkPart* network = NetworkOf(service.id);
  if (!network || !network->Connected()) return false;
  OpenPublishing(service.id);
  return true;
}

PublishingWindow* MainWindow::PublishingWindowMade() {
  if (publishingWindow_) return publishingWindow_;
  PublishingWindowActions actions;
  // As F3 in this window: the page opens here, in the view.
  actions.startRound = [this] {
    Raise();
    OpenNextService();
  };
  actions.openAccounts = [this] { ShowAccountsDialog(); };
  actions.openJournal = [this] { ShowJournal(); };
  actions.desktopTime = DesktopTimeToUtc;
  actions.zoneName = DesktopZoneName;
  publishingWindow_ = new PublishingWindow(this, actions);
  publishingWindow_->SetParts(PartsInColumnOrder());
  return publishingWindow_;
}

std::vector<NetworkPart*> MainWindow::PartsInColumnOrder() const {
  std::vector<NetworkPart*> parts;
  if (lineup_)
    for (const std::size_t k : lineup_->ColumnPlaces())
      if (NetworkPart* network = NetworkOf(lineup_->All()[k].id)) parts.push_back(network);
  // Networks the column does not list (none today) after them.
  for (const auto& network : networks_)
    if (std::find(parts.begin(), parts.end(), network.get()) == parts.end())
      parts.push_back(network.get());
  return parts;
}

void MainWindow::OpenPublishing(std::string_view networkId) {
  PublishingWindow* window = PublishingWindowMade();
  window->SetParts(PartsInColumnOrder());
  const PostTexts texts = CurrentTexts();
  // Every connected network's row, each from the texts as they are now.
  for (const auto& network : networks_) {
    const LineupEntry* entry = lineup_ ? lineup_->Find(network->Id()) : nullptr;
    if (network->Connected() && entry && entry->fromCatalogue)
      network->ShowInPublishing(*entry->fromCatalogue, texts);
  }
  ShowRoundServices();
  window->Present(networkId);
}

bool MainWindow::AnySending() const {
  for (const auto& network : networks_)
    if (network->Sending()) return true;
  return false;
}

bool MainWindow::PutOffCloseForSending(wxCloseEvent& event) {
  // A second close while waiting, or one that cannot wait, ends at once.
  if (closeWait_.IsRunning() || !event.CanVeto() || !AnySending()) return false;
  // The answers that come meanwhile are written to the history as ever, so
  // the next start knows what went; a request still out after the wait is
  // left "sending", which the next start asks about before it sends again.
  constexpr auto kCloseWait = std::chrono::seconds(3);
  event.Veto();
  KeepPost();
  Hide();
  if (publishingWindow_) publishingWindow_->Hide();
  closeBy_ = std::chrono::steady_clock::now() + kCloseWait;
  closeWait_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (AnySending() && std::chrono::steady_clock::now() < closeBy_) return;
    closeWait_.Stop();
    Close(true);
  });
  closeWait_.Start(50);
  return true;
}

void MainWindow::ShowRoundServices() {
  if (!publishingWindow_ || !lineup_) return;
  std::vector<RoundServiceLine> lines;
  for (const std::size_t k : lineup_->ColumnPlaces()) {
    const LineupEntry& entry = lineup_->All()[k];
    const NetworkPart* network = NetworkOf(entry.id);
    if (!lineup_->IsShown(entry.id) || (network && network->Connected())) continue;
    lines.push_back({entry.name, k < round_.ServiceCount() && round_.IsMarked(k)});
  }
  publishingWindow_->ShowRoundServices(lines);
}

void MainWindow::MarkPublished() {
  // Published: the next-service key passes it by, as a service opened.
  for (const auto& network : networks_)
    if (network->Published(round_.Url()))
      if (const auto index = round_.IndexOf(network->Id())) round_.Mark(*index);
}

}  // namespace quillbay
