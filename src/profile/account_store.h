#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "publishing/mastodon_answers.h"

namespace quillbay {

// A connected account as the settings file knows it: what can be shown and
// where its server is. Its secrets are in the desktop's keyring, never here.
struct KeptAccount {
  std::string handle;
  std::string server;

  bool operator==(const KeptAccount&) const = default;
};

// The Bluesky and Mastodon accounts in the settings file, in a section of
// their own, the visibility last chosen for each Mastodon account, and the
// limits each Mastodon server told:
//
//   [Accounts]
//   BlueskyHandle=anna.bsky.social
//   BlueskyServer=https://bsky.social
//   MastodonName=anna@mastodon.social
//   MastodonServer=https://mastodon.social
//   [MastodonVisibility]
//   anna_40mastodon_2Esocial_20https_3A_2F_2Fmastodon_2Esocial=unlisted
//   [MastodonLimits]
//   mastodon.social=500 23
//   127.0.0.1_3A8443=5000 23
class AccountStore {
 public:
  explicit AccountStore(std::string settingsFile);

  struct Loaded {
    std::optional<KeptAccount> bluesky;
    std::optional<KeptAccount> mastodon;  // its handle: "<username>@<host>"
    std::vector<std::string> notes;       // what was passed over, one line each
  };
  Loaded Load() const;

  // Keeps the account, or, with none, takes it out of the file. False when
  // the file could not be saved; it then keeps its old content.
  bool Save(const std::optional<KeptAccount>& bluesky) const;
  bool SaveMastodon(const std::optional<KeptAccount>& mastodon) const;

  // The API's name of the visibility last chosen for the account
  // ("public", "unlisted", "private"), if any.
  std::optional<std::string> MastodonVisibility(const KeptAccount& account) const;
  bool SaveMastodonVisibility(const KeptAccount& account, const std::string& visibility) const;

  // What the Mastodon server at `host` ("mastodon.social",
  // "127.0.0.1:8443") last said of its limits (max_characters, then
  // characters_reserved_per_url), for its share page.
  std::optional<MastodonLimits> MastodonServerLimits(std::string_view host) const;
  bool SaveMastodonServerLimits(std::string_view host, const MastodonLimits& limits) const;

  const std::string& SettingsFile() const { return settingsFile_; }

 private:
  std::string settingsFile_;
};

}  // namespace quillbay
