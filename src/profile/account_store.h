#pragma once
#include <optional>
#include <string>
#include <vector>

namespace quillbay {

// A connected account as the settings file knows it: what can be shown and
// where its server is. Its secrets are in the desktop's keyring, never here.
struct KeptAccount {
  std::string handle;
  std::string server;

  bool operator==(const KeptAccount&) const = default;
};

// The Bluesky account in the settings file, in a section of its own:
//
//   [Accounts]
//   BlueskyHandle=anna.bsky.social
//   BlueskyServer=https://bsky.social
class AccountStore {
 public:
  explicit AccountStore(std::string settingsFile);

  struct Loaded {
    std::optional<KeptAccount> bluesky;
    std::vector<std::string> notes;  // what was passed over, one line each
  };
  Loaded Load() const;

  // Keeps the account, or, with none, takes it out of the file. False when
  // the file could not be saved; it then keeps its old content.
  bool Save(const std::optional<KeptAccount>& bluesky) const;

  const std::string& SettingsFile() const { return settingsFile_; }

 private:
  std::string settingsFile_;
};

}  // namespace quillbay
