#pragma once
#include <string>

#include "profile/kept_account.h"

namespace quillbay {

// The Bluesky account in the settings file:
//
//   [Accounts]
//   BlueskyHandle=anna.bsky.social
//   BlueskyServer=https://bsky.social
KeptAccountStore BlueskyAccountStore(std::string settingsFile);

}  // namespace quillbay
