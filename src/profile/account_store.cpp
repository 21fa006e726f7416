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
constexpr const char* kMastodonNamePath = "/Accounts/MastodonName";
constexpr const char* kMastodonServerPath = "/Accounts/MastodonServer";
constexpr const char* kVisibilitySection = "MastodonVisibility";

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

// "<username>@<host>[:port]": the username as Mastodon allows it, the host
// as an address gives it.
bool LooksLikeMastodonName(const std::string& text) {
  const std::size_t at = text.find('@');
  if (at == 0 || at == std::string::npos || at + 1 >= text.size() || text.size() > 300)
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (i < at ? !(letter || c == '_') : i > at && !(letter || c == '.' || c == '-' || c == ':'))
      return false;
  }
  return true;
}

bool IsVisibilityName(const std::string& text) {
  return text == "public" || text == "unlisted" || text == "private";
}

// A key of the settings file for the account: letters and digits as they
// are, every other byte as "_" and its hex code, so that no "/" or "="
// reaches the file's syntax.
std::string VisibilityKey(const KeptAccount& account) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string key = std::string("/") + kVisibilitySection + "/";
  for (const char c : account.handle + " " + account.server) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      key += c;
    } else {
      key += '_';
      key += kHex[byte >> 4];
      key += kHex[byte & 0xF];
    }
  }
  return key;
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
  if (handle && !handle->empty()) {
    if (!LooksLikeHandle(*handle) || !server || !LooksLikeServer(*server))
      loaded.notes.push_back(settingsFile_ +
                             ": [Accounts] the Bluesky account is not usable; passed over");
    else
      loaded.bluesky = KeptAccount{*handle, *server};
  }
  const auto name = contents.Read(kMastodonNamePath);
  const auto mastodonServer = contents.Read(kMastodonServerPath);
  if (name && !name->empty()) {
    if (!LooksLikeMastodonName(*name) || !mastodonServer || !LooksLikeServer(*mastodonServer))
      loaded.notes.push_back(settingsFile_ +
                             ": [Accounts] the Mastodon account is not usable; passed over");
    else
      loaded.mastodon = KeptAccount{*name, *mastodonServer};
  }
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

bool AccountStore::SaveMastodon(const std::optional<KeptAccount>& mastodon) const {
  if (settingsFile_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  return quillbay::SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    if (!mastodon) {
      settings.DeleteEntry(kMastodonNamePath, false);
      settings.DeleteEntry(kMastodonServerPath, true);
      return true;
    }
    return settings.Write(kMastodonNamePath, FromUtf8(mastodon->handle)) &&
           settings.Write(kMastodonServerPath, FromUtf8(mastodon->server));
  });
}

std::optional<std::string> AccountStore::MastodonVisibility(const KeptAccount& account) const {
  const quillbay::SettingsFile::Contents contents = quillbay::SettingsFile(settingsFile_).Load();
  if (contents.SectionProblem(kVisibilitySection)) return std::nullopt;
  const auto value = contents.Read(VisibilityKey(account));
  if (!value || !IsVisibilityName(*value)) return std::nullopt;
  return value;
}

bool AccountStore::SaveMastodonVisibility(const KeptAccount& account,
                                          const std::string& visibility) const {
  if (settingsFile_.empty() || !IsVisibilityName(visibility)) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  return quillbay::SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    return settings.Write(VisibilityKey(account), FromUtf8(visibility));
  });
}

}  // namespace quillbay
