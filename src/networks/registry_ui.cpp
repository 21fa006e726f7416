#include "networks/registry_ui.h"

#include "networks/bluesky/bluesky_publishing_ui.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/telegram/telegram_publishing_ui.h"

namespace quillbay {
namespace {

std::string ApiOf(const NetworkPartServices& services, std::string_view id, std::string fallback) {
  const auto given = services.apis.find(id);
  return given == services.apis.end() || given->second.empty() ? fallback : given->second;
}

}  // namespace

std::vector<std::unique_ptr<NetworkPart>> MakeNetworkParts(const NetworkPartServices& services) {
  std::vector<std::unique_ptr<NetworkPart>> parts;
  parts.push_back(std::make_unique<BlueskyPublishing>(
      services.frame, BlueskyPublishingServices{services.settingsFile, services.secrets,
                                                services.history, services.openSharePage,
                                                services.historyChanged, services.accountsDialog}));
  parts.push_back(std::make_unique<MastodonPublishing>(
      services.frame,
      MastodonPublishingServices{
          services.settingsFile, services.secrets, services.history, services.shareServer,
          services.openSignInPage, services.signInPageDone, services.catchAddress,
          services.openSharePage, services.historyChanged, services.accountsDialog}));
  TelegramPublishingServices telegram{services.settingsFile, services.secrets, services.history};
  telegram.api = ApiOf(services, kTelegramServiceId, telegram.api);
  telegram.openSharePage = services.openSharePage;
  telegram.openInView = services.openInView;
  telegram.historyChanged = services.historyChanged;
  telegram.accountsDialog = services.accountsDialog;
  parts.push_back(std::make_unique<TelegramPublishing>(services.frame, std::move(telegram)));
  return parts;
}

}  // namespace quillbay
