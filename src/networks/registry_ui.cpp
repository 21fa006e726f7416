#include "networks/registry_ui.h"

#include "networks/bluesky/bluesky_publishing_ui.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/telegram/telegram_publishing_ui.h"
#include "networks/vk/vk_publishing_ui.h"

namespace quillbay {

std::vector<std::unique_ptr<NetworkPart>> MakeNetworkParts(wxFrame* frame,
                                                           const NetworkPartServices& services) {
  std::vector<std::unique_ptr<NetworkPart>> parts;
  parts.push_back(std::make_unique<BlueskyPublishing>(frame, services));
  parts.push_back(std::make_unique<MastodonPublishing>(frame, services));
  parts.push_back(std::make_unique<TelegramPublishing>(frame, services));
  parts.push_back(std::make_unique<VkPublishing>(frame, services));
  return parts;
}

}  // namespace quillbay
