#include "networks/telegram/telegram_channel_store.h"

#include <wx/fileconf.h>
#include <wx/string.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "profile/settings_file.h"

namespace quillbay {
namespace {

constexpr const char* kSection = "Accounts";
constexpr const char* kChannelPath = "/Accounts/TelegramChannel";

// "@name" (4 to 32 letters, digits and "_" after the "@") or a numeric id
// without leading zeros: the two shapes a channel is kept in.
bool IsKeptChannel(const std::string& text) {
  if (!text.empty() && text.front() == '@') {
    if (text.size() < 5 || text.size() > 33) return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
      const char c = text[i];
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
        return false;
    }
    return true;
  }
  const std::size_t start = !text.empty() && text.front() == '-' ? 1 : 0;
  const std::string digits = text.substr(start);
  return !digits.empty() && digits.size() <= 15 && digits.front() != '0' &&
         digits.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

TelegramChannelStore::TelegramChannelStore(std::string settingsFile)
    : settingsFile_(std::move(settingsFile)) {}

TelegramChannelStore::Loaded TelegramChannelStore::Load() const {
  Loaded loaded;
  const quillbay::SettingsFile::Contents contents = quillbay::SettingsFile(settingsFile_).Load();
  if (const auto problem = contents.SectionProblem(kSection)) {
    if (!problem->empty())
      loaded.notes.push_back(settingsFile_ + ": " + *problem +
                             "; no Telegram channel is connected");
    return loaded;
  }
  const auto channel = contents.Read(kChannelPath);
  if (!channel || channel->empty()) return loaded;
  // Edited by hand at times: only a channel in the shape it is kept in is
  // taken, since its token is in the keyring under exactly that name.
  if (!IsKeptChannel(*channel)) {
    loaded.notes.push_back(settingsFile_ +
                           ": [Accounts] the Telegram channel is not usable; passed over");
    return loaded;
  }
  loaded.channel = *channel;
  return loaded;
}

bool TelegramChannelStore::Save(const std::optional<std::string>& channel) const {
  if (settingsFile_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  return quillbay::SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    if (!channel) {
      settings.DeleteEntry(kChannelPath, true);
      return true;
    }
    return settings.Write(kChannelPath, wxString::FromUTF8(channel->data(), channel->size()));
  });
}

}  // namespace quillbay
