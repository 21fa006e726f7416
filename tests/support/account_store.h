#pragma once
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "networks/bluesky/bluesky_account_store.h"
#include "networks/mastodon/mastodon_account_store.h"
#include "profile/kept_account.h"

namespace quillbay {

// The accounts the networks keep in the settings file, as a test reads and
// writes them beside the window: through each network's own store.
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

inline AccountStore::AccountStore(std::string settingsFile)
    : bluesky_(BlueskyAccountStore(settingsFile)), mastodon_(std::move(settingsFile)) {}

inline AccountStore::Loaded AccountStore::Load() const {
  KeptAccountStore::Loaded bluesky = bluesky_.Load();
  KeptAccountStore::Loaded mastodon = mastodon_.Load();
  Loaded loaded{std::move(bluesky.account), std::move(mastodon.account), std::move(bluesky.notes)};
  // A section that cannot be read gives each store the same note.
  for (std::string& note : mastodon.notes)
    if (std::find(loaded.notes.begin(), loaded.notes.end(), note) == loaded.notes.end())
      loaded.notes.push_back(std::move(note));
  return loaded;
}

inline bool AccountStore::Save(const std::optional<KeptAccount>& bluesky) const {
  return bluesky_.Save(bluesky);
}

inline bool AccountStore::SaveMastodon(const std::optional<KeptAccount>& mastodon) const {
  return mastodon_.Save(mastodon);
}

inline std::optional<std::string> AccountStore::MastodonVisibility(
    const KeptAccount& account) const {
  return mastodon_.Visibility(account);
}

inline bool AccountStore::SaveMastodonVisibility(const KeptAccount& account,
                                                 const std::string& visibility) const {
  return mastodon_.SaveVisibility(account, visibility);
}

inline std::optional<MastodonLimits> AccountStore::MastodonServerLimits(
    std::string_view host) const {
  return mastodon_.ServerLimits(host);
}

inline bool AccountStore::SaveMastodonServerLimits(std::string_view host,
                                                   const MastodonLimits& limits) const {
  return mastodon_.SaveServerLimits(host, limits);
}

}  // namespace quillbay
