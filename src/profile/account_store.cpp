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
constexpr const char* kLimitsSection = "MastodonLimits";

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

// A key of the settings file in `section`: letters and digits (and, with
// `dots`, "." and "-") as they are, every other byte as "_" and its hex
// code, so that no "/" or "=" reaches the file's syntax.
std::string EscapedKey(const char* section, const std::string& text, bool dots) {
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

std::string VisibilityKey(const KeptAccount& account) {
  return EscapedKey(kVisibilitySection, account.handle + " " + account.server, false);
}

// A server's figures under its host, in lower case: the same server however
// it was typed.
std::string LimitsKey(std::string_view host) {
  std::string lower(host);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return EscapedKey(kLimitsSection, lower, true);
}

// A whole number of at most seven digits.
std::optional<std::size_t> Whole(std::string_view text) {
  if (text.empty() || text.size() > 7) return std::nullopt;
  std::size_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return number;
}

// "500 23": the limit, a blank, what an address counts.
std::optional<MastodonLimits> ReadLimits(std::string_view text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const auto max = Whole(text.substr(0, blank));
  const auto perUrl = Whole(text.substr(blank + 1));
  if (!max || !perUrl) return std::nullopt;
  return MastodonLimits{*max, *perUrl};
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

std::optional<MastodonLimits> AccountStore::MastodonServerLimits(std::string_view host) const {
  const quillbay::SettingsFile::Contents contents = quillbay::SettingsFile(settingsFile_).Load();
  if (host.empty() || contents.SectionProblem(kLimitsSection)) return std::nullopt;
  const auto value = contents.Read(LimitsKey(host));
  return value ? ReadLimits(*value) : std::nullopt;
}

bool AccountStore::SaveMastodonServerLimits(std::string_view host,
                                            const MastodonLimits& limits) const {
  if (settingsFile_.empty() || host.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  return quillbay::SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    return settings.Write(LimitsKey(host), FromUtf8(std::to_string(limits.maxCharacters) + " " +
                                                    std::to_string(limits.charactersPerUrl)));
  });
}

}  // namespace quillbay
