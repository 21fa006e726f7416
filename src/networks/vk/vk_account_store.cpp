#include "networks/vk/vk_account_store.h"

#include <wx/fileconf.h>
#include <wx/string.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "profile/settings_file.h"
#include "publishing/answer_fields.h"

namespace quillbay {
namespace {

constexpr const char* kSection = "Accounts";
constexpr const char* kUserPath = "/Accounts/VkUser";
constexpr const char* kWallPath = "/Accounts/VkWall";
constexpr const char* kWallNamePath = "/Accounts/VkWallName";

std::optional<std::int64_t> UserIdOf(const std::string& text) {
  if (text.empty() || text.size() > 15 || text.front() == '0' ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(text);
}

}  // namespace

VkAccountStore::VkAccountStore(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {}

VkAccountStore::Loaded VkAccountStore::Load() const {
  Loaded loaded;
  const quillbay::SettingsFile::Contents contents = quillbay::SettingsFile(settingsFile_).Load();
  if (const auto problem = contents.SectionProblem(kSection)) {
    if (!problem->empty())
      loaded.notes.push_back(settingsFile_ + ": " + *problem +
                             "; no ВКонтакте account is signed in");
    return loaded;
  }
  const auto user = contents.Read(kUserPath);
  if (!user || user->empty()) return loaded;
  // Edited by hand at times: the tokens are in the keyring under exactly
  // the user's id, so only an id is taken.
  const auto userId = UserIdOf(*user);
  if (!userId) {
    loaded.notes.push_back(settingsFile_ +
                           ": [Accounts] the ВКонтакте user is not usable; passed over");
    return loaded;
  }
  KeptVkAccount account{*userId, {}, {}};
  if (const auto wall = contents.Read(kWallPath); wall && !wall->empty()) {
    if (const auto read = ReadVkWallSetting(*wall)) {
      account.wall = *read;
      if (account.wall.communityId)
        account.wallName = ShownText(contents.Read(kWallNamePath).value_or(""), 200);
    } else {
      loaded.notes.push_back(
          settingsFile_ + ": [Accounts] the ВКонтакте wall is not usable; the own wall is taken");
    }
  }
  loaded.account = account;
  return loaded;
}

bool VkAccountStore::Save(const std::optional<KeptVkAccount>& account) const {
  if (settingsFile_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  return quillbay::SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    if (!account) {
      settings.DeleteEntry(kUserPath, true);
      settings.DeleteEntry(kWallPath, true);
      settings.DeleteEntry(kWallNamePath, true);
      return true;
    }
    const std::string wall = VkWallSetting(account->wall);
    return settings.Write(kUserPath, wxString::FromUTF8(std::to_string(account->userId))) &&
           settings.Write(kWallPath, wxString::FromUTF8(wall)) &&
           settings.Write(kWallNamePath, wxString::FromUTF8(account->wallName));
  });
}

}  // namespace quillbay
