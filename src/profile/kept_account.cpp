#include "profile/kept_account.h"

#include <wx/fileconf.h>
#include <wx/string.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "profile/settings_file.h"

namespace quillbay {
namespace {

constexpr const char* kSection = "Accounts";

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

std::string PathOf(const char* key) { return std::string("/") + kSection + "/" + key; }

}  // namespace

bool LooksLikeServer(const std::string& text) {
  if (text.size() > 300) return false;
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F) return false;
  return text.rfind("https://", 0) == 0 || text.rfind("http://", 0) == 0;
}

std::string EscapedSettingsKey(const char* section, const std::string& text, bool dots) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string key = std::string("/") + section + "/";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        (dots && (c == '.' || c == '-'))) {
      key += c;
    } else {
      key += '_';
      key += kHex[byte >> 4];
      key += kHex[byte & 0xF];
    }
  }
  return key;
}

KeptAccountStore::KeptAccountStore(std::string settingsFile, KeptAccountKeys keys)
    : settingsFile_(std::move(settingsFile)), keys_(keys) {}

KeptAccountStore::Loaded KeptAccountStore::Load() const {
  Loaded loaded;
  const quillbay::SettingsFile::Contents contents = quillbay::SettingsFile(settingsFile_).Load();
  if (const auto problem = contents.SectionProblem(kSection)) {
    if (!problem->empty())
      loaded.notes.push_back(settingsFile_ + ": " + *problem + "; no account is connected");
    return loaded;
  }
  const auto handle = contents.Read(PathOf(keys_.handleKey));
  const auto server = contents.Read(PathOf(keys_.serverKey));
  if (handle && !handle->empty()) {
    if (!keys_.looksLikeHandle(*handle) || !server || !LooksLikeServer(*server))
      loaded.notes.push_back(settingsFile_ + ": [Accounts] the " + keys_.network +
                             " account is not usable; passed over");
    else
      loaded.account = KeptAccount{*handle, *server};
  }
  return loaded;
}

bool KeptAccountStore::Save(const std::optional<KeptAccount>& account) const {
  if (settingsFile_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  const std::string handlePath = PathOf(keys_.handleKey);
  const std::string serverPath = PathOf(keys_.serverKey);
  return quillbay::SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    if (!account) {
      settings.DeleteEntry(handlePath, false);
      settings.DeleteEntry(serverPath, true);
      return true;
    }
    return settings.Write(handlePath, FromUtf8(account->handle)) &&
           settings.Write(serverPath, FromUtf8(account->server));
  });
}

}  // namespace quillbay
