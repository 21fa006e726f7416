#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "networks/mastodon/mastodon_account_store.h"
#include "profile/kept_account.h"

namespace quillbay {

// The accounts of the networks that keep one in the settings file, read and
// written through each network's own store.
class AccountStore {
 public:
  explicit AccountStore(std::string settingsFile);

  struct Loaded {
    std::optional<KeptAccount> bluesky;
    std::optional<KeptAccount> mastodon;
    std::vector<std::string> notes;  // what was passed over, one line each
  };
  Loaded Load() const;

  bool Save(const std::optional<KeptAccount>& bluesky) const;
  bool SaveMastodon(const std::optional<KeptAccount>& mastodon) const;

  std::optional<std::string> MastodonVisibility(const KeptAccount& account) const;
  bool SaveMastodonVisibility(const KeptAccount& account, const std::string& visibility) const;
  std::optional<MastodonLimits> MastodonServerLimits(std::string_view host) const;
  bool SaveMastodonServerLimits(std::string_view host, const MastodonLimits& limits) const;

  const std::string& SettingsFile() const { return bluesky_.SettingsFile(); }

 private:
  KeptAccountStore bluesky_;
  MastodonAccountStore mastodon_;
};

}  // namespace quillbay
