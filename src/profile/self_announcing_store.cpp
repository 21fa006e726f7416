#include "profile/self_announcing_store.h"

#include <wx/fileconf.h>

#include <charconv>
#include <filesystem>
#include <system_error>

#include "profile/kept_account.h"
#include "profile/settings_file.h"

namespace quillbay {
namespace {

constexpr const char* kSection = "Announcing";

std::string KeyOf(std::string_view network, const char* what) {
  return EscapedSettingsKey(kSection, std::string(network) + what, false);
}

}  // namespace

SelfAnnouncing SelfAnnouncingStore::Load(std::string_view network) const {
  SelfAnnouncing choice;
  if (settingsFile_.empty()) return choice;
  const SettingsFile::Contents contents = SettingsFile(settingsFile_).Load();
  if (contents.SectionProblem(kSection)) return choice;
  choice.on = contents.Read(KeyOf(network, "On")).value_or("") == "1";
  if (const auto delay = contents.Read(KeyOf(network, "DelayMinutes"))) {
    int minutes = 0;
    const auto [end, error] =
        std::from_chars(delay->data(), delay->data() + delay->size(), minutes);
    if (error == std::errc() && end == delay->data() + delay->size() && minutes >= 1 &&
        minutes <= kLongestAnnouncingDelayMinutes)
      choice.delayMinutes = minutes;
  }
  return choice;
}

bool SelfAnnouncingStore::Save(std::string_view network, const SelfAnnouncing& choice) const {
  if (settingsFile_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  return SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    return settings.Write(wxString::FromUTF8(KeyOf(network, "On")), choice.on ? "1" : "0") &&
           settings.Write(wxString::FromUTF8(KeyOf(network, "DelayMinutes")),
                          wxString::Format("%d", choice.delayMinutes));
  });
}

}  // namespace quillbay
