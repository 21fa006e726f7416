#pragma once
#include <optional>
#include <string>
#include <vector>

namespace quillbay {

// The connected Telegram channel in the settings file, beside the accounts;
// the bot's token is in the desktop's keyring, never here:
//
//   [Accounts]
//   TelegramChannel=@quillbay_news
//
// The channel is "@name" or a private channel's numeric id, as
// CheckedChannel gives it.
class TelegramChannelStore {
 public:
  explicit TelegramChannelStore(std::string settingsFile);

  struct Loaded {
    std::optional<std::string> channel;
    std::vector<std::string> notes;  // what was passed over, one line each
  };
  Loaded Load() const;

  // Keeps the channel, or, with none, takes it out of the file. False when
  // the file could not be saved; it then keeps its old content.
  bool Save(const std::optional<std::string>& channel) const;

  const std::string& SettingsFile() const { return settingsFile_; }

 private:
  std::string settingsFile_;
};

}  // namespace quillbay
