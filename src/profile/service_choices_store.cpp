#include "profile/service_choices_store.h"

#include <wx/fileconf.h>
#include <wx/string.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "profile/settings_file.h"
#include "services/share_texts.h"

namespace quillbay {
namespace {

constexpr const char* kSection = "Services";
constexpr const char* kHiddenPath = "/Services/Hidden";
constexpr const char* kInstancePath = "/Services/MastodonInstance";

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

bool IsIdText(std::string_view id) {
  if (id.empty()) return false;
  for (const char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

ServiceChoicesStore::ServiceChoicesStore(std::string settingsFile)
    : settingsFile_(std::move(settingsFile)) {}

ServiceChoicesStore::Loaded ServiceChoicesStore::Load() const {
  Loaded loaded;
  const quillbay::SettingsFile::Contents contents = quillbay::SettingsFile(settingsFile_).Load();
  if (const auto problem = contents.SectionProblem(kSection)) {
    if (!problem->empty())
      loaded.notes.push_back(settingsFile_ + ": " + *problem + "; every service is shown");
    return loaded;
  }
  if (const auto hidden = contents.Read(kHiddenPath)) {
    // Ids of services the catalogue no longer has are kept: the user's file
    // may bring them back.
    std::string_view rest = *hidden;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      const std::string_view id = rest.substr(0, comma);
      if (IsIdText(id))
        loaded.choices.hidden.emplace_back(id);
      else if (!id.empty())
        loaded.notes.push_back(settingsFile_ + ": [Services] Hidden: \"" + std::string(id) +
                               "\" is no service id; passed over");
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (const auto instance = contents.Read(kInstancePath); instance && !instance->empty()) {
    if (IsHostName(*instance))
      loaded.choices.mastodonInstance = *instance;
    else
      loaded.notes.push_back(settingsFile_ + ": [Services] MastodonInstance=\"" + *instance +
                             "\" is no host name; passed over");
  }
  return loaded;
}

bool ServiceChoicesStore::Save(const ServiceChoices& choices) const {
  if (settingsFile_.empty()) return false;
  std::string hidden;
  for (const std::string& id : choices.hidden) {
    if (!hidden.empty()) hidden += ',';
    hidden += id;
  }
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  return quillbay::SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    return settings.Write(kHiddenPath, FromUtf8(hidden)) &&
           settings.Write(kInstancePath, FromUtf8(choices.mastodonInstance));
  });
}

}  // namespace quillbay
