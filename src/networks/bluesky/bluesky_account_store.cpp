#include "networks/bluesky/bluesky_account_store.h"

#include <utility>

namespace quillbay {
namespace {

// A handle is a domain name.
bool LooksLikeHandle(const std::string& text) {
  if (text.empty() || text.size() > 253 || text.find('.') == std::string::npos) return false;
  for (const char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '-'))
      return false;
  return true;
}

}  // namespace

KeptAccountStore BlueskyAccountStore(std::string settingsFile) {
  return KeptAccountStore(std::move(settingsFile),
                          {"BlueskyHandle", "BlueskyServer", "Bluesky", &LooksLikeHandle});
}

}  // namespace quillbay
