#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "networks/mastodon/mastodon_answers.h"
#include "profile/kept_account.h"

namespace quillbay {

// The Mastodon account in the settings file, beside the other networks'
// accounts, the visibility last chosen for each Mastodon account, and the
// limits each Mastodon server told:
//
//   [Accounts]
//   MastodonName=anna@mastodon.social
//   MastodonServer=https://mastodon.social
//   [MastodonVisibility]
//   anna_40mastodon_2Esocial_20https_3A_2F_2Fmastodon_2Esocial=unlisted
//   [MastodonLimits]
//   mastodon.social=500 23
//   127.0.0.1_3A8443=5000 23
class MastodonAccountStore {
 public:
  explicit MastodonAccountStore(std::string settingsFile);

  // The account's handle: "<username>@<host>".
  KeptAccountStore::Loaded Load() const { return accounts_.Load(); }
  bool Save(const std::optional<KeptAccount>& account) const { return accounts_.Save(account); }

  // The API's name of the visibility last chosen for the account
  // ("public", "unlisted", "private"), if any.
  std::optional<std::string> Visibility(const KeptAccount& account) const;
  bool SaveVisibility(const KeptAccount& account, const std::string& visibility) const;

  // What the Mastodon server at `host` ("mastodon.social",
  // "127.0.0.1:8443") last said of its limits (max_characters, then
  // characters_reserved_per_url), for its share page.
  std::optional<MastodonLimits> ServerLimits(std::string_view host) const;
  bool SaveServerLimits(std::string_view host, const MastodonLimits& limits) const;

  const std::string& SettingsFile() const { return accounts_.SettingsFile(); }

 private:
  KeptAccountStore accounts_;
};

}  // namespace quillbay
