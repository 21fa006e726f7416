#include "publishing/network_registry.h"

#include <array>

#include "publishing/bluesky_network.h"
#include "publishing/mastodon_network.h"
#include "publishing/telegram_network.h"

namespace quillbay {

std::span<const Network* const> Networks() {
  static const BlueskyNetwork bluesky;
  static const MastodonNetwork mastodon;
  static const TelegramNetwork telegram;
  static const std::array<const Network*, 3> all{&telegram, &bluesky, &mastodon};
  return all;
}

const Network* NetworkOf(std::string_view id) {
  for (const Network* network : Networks())
    if (network->Id() == id) return network;
  return nullptr;
}

}  // namespace quillbay
