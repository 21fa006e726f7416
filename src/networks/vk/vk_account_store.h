#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "networks/vk/vk_account.h"

namespace quillbay {

// The signed-in ВКонтакте account in the settings file, beside the other
// networks' accounts, and the wall it posts to; its tokens are in the
// desktop's keyring, never here:
//
//   [Accounts]
//   VkUser=1234567
//   VkWall=club1001
//   VkWallName=Блог Анны
struct KeptVkAccount {
  std::int64_t userId = 0;
  VkWall wall;
  std::string wallName;  // the community's name for display; "" for the own wall

  bool operator==(const KeptVkAccount&) const = default;
};

class VkAccountStore {
 public:
  explicit VkAccountStore(std::string settingsFile);

  struct Loaded {
    std::optional<KeptVkAccount> account;
    std::vector<std::string> notes;  // what was passed over, one line each
  };
  Loaded Load() const;

  // Keeps the account, or, with none, takes it out of the file. False when
  // the file could not be saved; it then keeps its old content.
  bool Save(const std::optional<KeptVkAccount>& account) const;

  const std::string& SettingsFile() const { return settingsFile_; }

 private:
  std::string settingsFile_;
};

}  // namespace quillbay
