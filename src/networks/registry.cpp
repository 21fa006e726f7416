#include "networks/registry.h"

#include <array>

#include "networks/bluesky/bluesky_network.h"
#include "networks/mastodon/mastodon_network.h"
#include "networks/telegram/telegram_network.h"
#include "networks/vk/vk_network.h"

namespace quillbay {

std::span<const Network* const> Networks() {
  static const BlueskyNetwork bluesky;
  static const MastodonNetwork mastodon;
  static const TelegramNetwork telegram;
  static const VkNetwork vk;
  static const std::array<const Network*, 4> all{&vk, &telegram, &bluesky, &mastodon};
  return all;
}

const Network* NetworkOf(std::string_view id) {
  for (const Network* network : Networks())
    if (network->Id() == id) return network;
  return nullptr;
}

}  // namespace quillbay
