#include "networks/account_store.h"

#include <algorithm>
#include <utility>

#include "networks/bluesky/bluesky_account_store.h"

namespace quillbay {

AccountStore::AccountStore(std::string settingsFile)
    : bluesky_(BlueskyAccountStore(settingsFile)), mastodon_(std::move(settingsFile)) {}

AccountStore::Loaded AccountStore::Load() const {
  KeptAccountStore::Loaded bluesky = bluesky_.Load();
  KeptAccountStore::Loaded mastodon = mastodon_.Load();
  Loaded loaded{std::move(bluesky.account), std::move(mastodon.account), std::move(bluesky.notes)};
  // A section that cannot be read gives each store the same note.
  for (std::string& note : mastodon.notes)
    if (std::find(loaded.notes.begin(), loaded.notes.end(), note) == loaded.notes.end())
      loaded.notes.push_back(std::move(note));
  return loaded;
}

bool AccountStore::Save(const std::optional<KeptAccount>& bluesky) const {
  return bluesky_.Save(bluesky);
}

bool AccountStore::SaveMastodon(const std::optional<KeptAccount>& mastodon) const {
  return mastodon_.Save(mastodon);
}

std::optional<std::string> AccountStore::MastodonVisibility(const KeptAccount& account) const {
  return mastodon_.Visibility(account);
}

bool AccountStore::SaveMastodonVisibility(const KeptAccount& account,
                                          const std::string& visibility) const {
  return mastodon_.SaveVisibility(account, visibility);
}

std::optional<MastodonLimits> AccountStore::MastodonServerLimits(std::string_view host) const {
  return mastodon_.ServerLimits(host);
}

bool AccountStore::SaveMastodonServerLimits(std::string_view host,
                                            const MastodonLimits& limits) const {
  return mastodon_.SaveServerLimits(host, limits);
}

}  // namespace quillbay
