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

// The keys under which one network keeps its account in the settings file's
// [Accounts] section, beside the other networks' accounts, and what a handle
// of that network looks like:
//
//   [Accounts]
//   <handleKey>=anna.example.com
//   <serverKey>=https://pds.example.com
struct KeptAccountKeys {
  const char* handleKey;
  const char* serverKey;
  const char* network;  // the network's name in the note on an unusable account
  bool (*looksLikeHandle)(const std::string& text);
};

// One network's account in the settings file.
class KeptAccountStore {
 public:
  KeptAccountStore(std::string settingsFile, KeptAccountKeys keys);

  struct Loaded {
    std::optional<KeptAccount> account;
    std::vector<std::string> notes;  // what was passed over, one line each
  };
  Loaded Load() const;

  // Keeps the account, or, with none, takes it out of the file, leaving the
  // other networks' accounts as they are. False when the file could not be
  // saved; it then keeps its old content.
  bool Save(const std::optional<KeptAccount>& account) const;

  const std::string& SettingsFile() const { return settingsFile_; }

 private:
  std::string settingsFile_;
  KeptAccountKeys keys_;
};

// An http(s) address without blanks or control characters: the settings file
// is edited by hand at times, and anything else is passed over.
bool LooksLikeServer(const std::string& text);

// A key of the settings file in `section`: letters and digits (and, with
// `dots`, "." and "-") as they are, every other byte as "_" and its hex
// code, so that no "/" or "=" reaches the file's syntax.
std::string EscapedSettingsKey(const char* section, const std::string& text, bool dots);

}  // namespace quillbay
