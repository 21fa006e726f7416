#include "networks/mastodon/mastodon_account_store.h"

#include <wx/fileconf.h>
#include <wx/string.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "profile/settings_file.h"

namespace quillbay {
namespace {

constexpr const char* kVisibilitySection = "MastodonVisibility";
constexpr const char* kLimitsSection = "MastodonLimits";

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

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

std::string VisibilityKey(const KeptAccount& account) {
  return EscapedSettingsKey(kVisibilitySection, account.handle + " " + account.server, false);
}

// A server's figures under its host, in lower case: the same server however
// it was typed.
std::string LimitsKey(std::string_view host) {
  std::string lower(host);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return EscapedSettingsKey(kLimitsSection, lower, true);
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

bool Write(const std::string& settingsFile, const std::string& key, const std::string& value) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile).parent_path(), error);
  return quillbay::SettingsFile(settingsFile).Update([&](wxFileConfig& settings) {
    return settings.Write(key, FromUtf8(value));
  });
}

}  // namespace

MastodonAccountStore::MastodonAccountStore(std::string settingsFile)
    : accounts_(std::move(settingsFile),
                {"MastodonName", "MastodonServer", "Mastodon", &LooksLikeMastodonName}) {}

std::optional<std::string> MastodonAccountStore::Visibility(const KeptAccount& account) const {
  const quillbay::SettingsFile::Contents contents = quillbay::SettingsFile(SettingsFile()).Load();
  if (contents.SectionProblem(kVisibilitySection)) return std::nullopt;
  const auto value = contents.Read(VisibilityKey(account));
  if (!value || !IsVisibilityName(*value)) return std::nullopt;
  return value;
}

bool MastodonAccountStore::SaveVisibility(const KeptAccount& account,
                                          const std::string& visibility) const {
  if (SettingsFile().empty() || !IsVisibilityName(visibility)) return false;
  return Write(SettingsFile(), VisibilityKey(account), visibility);
}

std::optional<MastodonLimits> MastodonAccountStore::ServerLimits(std::string_view host) const {
  const quillbay::SettingsFile::Contents contents = quillbay::SettingsFile(SettingsFile()).Load();
  if (host.empty() || contents.SectionProblem(kLimitsSection)) return std::nullopt;
  const auto value = contents.Read(LimitsKey(host));
  return value ? ReadLimits(*value) : std::nullopt;
}

bool MastodonAccountStore::SaveServerLimits(std::string_view host,
                                            const MastodonLimits& limits) const {
  if (SettingsFile().empty() || host.empty()) return false;
  return Write(
      SettingsFile(), LimitsKey(host),
      std::to_string(limits.maxCharacters) + " " + std::to_string(limits.charactersPerUrl));
}

}  // namespace quillbay
