#include "profile/account_store.h"

#include <wx/fileconf.h>
#include <wx/string.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "profile/settings_file.h"

namespace quillbay {
namespace {

constexpr const char* kSection = "Accounts";
constexpr const char* kHandlePath = "/Accounts/BlueskyHandle";
constexpr const char* kServerPath = "/Accounts/BlueskyServer";

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// A handle is a domain name; a server an http(s) address. The settings file
// is edited by hand at times: anything else is passed over.
bool LooksLikeHandle(const std::string& text) {
  if (text.empty() || text.size() > 253 || text.find('.') == std::string::npos) return false;
  for (const char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '-'))
      return false;
  return true;
}

bool LooksLikeServer(const std::string& text) {
  if (text.size() > 300) return false;
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F) return false;
  return text.rfind("https://", 0) == 0 || text.rfind("http://", 0) == 0;
}

}  // namespace

AccountStore::AccountStore(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {}

AccountStore::Loaded AccountStore::Load() const {
  Loaded loaded;
  const quillbay::SettingsFile::Contents contents = quillbay::SettingsFile(settingsFile_).Load();
  if (const auto problem = contents.SectionProblem(kSection)) {
    if (!problem->empty())
      loaded.notes.push_back(settingsFile_ + ": " + *problem + "; no account is connected");
    return loaded;
  }
  const auto handle = contents.Read(kHandlePath);
  const auto server = contents.Read(kServerPath);
  if (!handle || handle->empty()) return loaded;
  if (!LooksLikeHandle(*handle) || !server || !LooksLikeServer(*server)) {
    loaded.notes.push_back(settingsFile_ +
                           ": [Accounts] the Bluesky account is not usable; passed over");
    return loaded;
  }
  loaded.bluesky = KeptAccount{*handle, *server};
  return loaded;
}

bool AccountStore::Save(const std::optional<KeptAccount>& bluesky) const {
  if (settingsFile_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  return quillbay::SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    if (!bluesky) {
      settings.DeleteEntry(kHandlePath, false);
      settings.DeleteEntry(kServerPath, true);
      return true;
    }
    return settings.Write(kHandlePath, FromUtf8(bluesky->handle)) &&
           settings.Write(kServerPath, FromUtf8(bluesky->server));
  });
}

}  // namespace quillbay
