#include "profile/service_choices_store.h"

#include <wx/fileconf.h>
#include <wx/string.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "profile/settings_file.h"
#include "services/catalogue_service.h"
#include "services/share_address.h"
#include "services/share_texts.h"

namespace quillbay {
namespace {

constexpr const char* kSection = "Services";
constexpr const char* kHiddenPath = "/Services/Hidden";
constexpr const char* kInstancePath = "/Services/MastodonInstance";
constexpr const char* kOrderPath = "/Services/Order";
constexpr const char* kBlogPath = "/Services/BlogAddress";
constexpr const char* kWatchPath = "/Services/WatchBlog";
constexpr const char* kWatchOfferedPath = "/Services/WatchOffered";
// Longer addresses are no blog's front page.
constexpr std::size_t kMaxBlogAddressLength = 2000;

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

std::string JoinIds(const std::vector<std::string>& ids) {
  std::string text;
  for (const std::string& id : ids) {
    if (!text.empty()) text += ',';
    text += id;
  }
  return text;
}

// A list of service ids separated by commas; what is no id is passed over.
std::vector<std::string> ReadIds(const SettingsFile::Contents& contents, const std::string& file,
                                 const std::string& entry, std::vector<std::string>& notes) {
  std::vector<std::string> ids;
  const auto text = contents.Read(std::string("/") + kSection + "/" + entry);
  if (!text) return ids;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view id = rest.substr(0, comma);
    if (IsServiceId(id))
      ids.emplace_back(id);
    else if (!id.empty())
      notes.push_back(file + ": [Services] " + entry + ": \"" + std::string(id) +
                      "\" is no service id; passed over");
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return ids;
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
  // Ids of services the catalogue no longer has are kept: the user's file
  // may bring them back.
  loaded.choices.hidden = ReadIds(contents, settingsFile_, "Hidden", loaded.notes);
  loaded.choices.order = ReadIds(contents, settingsFile_, "Order", loaded.notes);
  if (const auto instance = contents.Read(kInstancePath); instance && !instance->empty()) {
    if (IsHostName(*instance))
      loaded.choices.shareServer = *instance;
    else
      loaded.notes.push_back(settingsFile_ + ": [Services] MastodonInstance=\"" + *instance +
                             "\" is no host name; passed over");
  }
  if (const auto blog = contents.Read(kBlogPath); blog && !blog->empty()) {
    if (IsBlogAddress(*blog))
      loaded.choices.blogAddress = *blog;
    else
      loaded.notes.push_back(settingsFile_ + ": [Services] BlogAddress=\"" + *blog +
                             "\" is no web address; passed over");
  }
  // Only "1" turns watching on: a damaged entry leaves the network alone.
  loaded.choices.watchBlog = contents.Read(kWatchPath).value_or("") == "1";
  loaded.choices.watchOffered = contents.Read(kWatchOfferedPath).value_or("") == "1";
  return loaded;
}

bool ServiceChoicesStore::Save(const ServiceChoices& choices) const {
  if (settingsFile_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  return quillbay::SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    return settings.Write(kHiddenPath, FromUtf8(JoinIds(choices.hidden))) &&
           settings.Write(kInstancePath, FromUtf8(choices.shareServer)) &&
           settings.Write(kOrderPath, FromUtf8(JoinIds(choices.order))) &&
           settings.Write(kBlogPath, FromUtf8(choices.blogAddress)) &&
           settings.Write(kWatchPath, choices.watchBlog ? "1" : "0") &&
           settings.Write(kWatchOfferedPath, choices.watchOffered ? "1" : "0");
  });
}

bool IsBlogAddress(std::string_view address) {
  if (!IsWebAddress(address) || address.size() > kMaxBlogAddressLength) return false;
  for (const char c : address)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  const std::size_t hostStart = address.find("://") + 3;
  const std::size_t hostEnd = address.find_first_of("/?#", hostStart);
  return IsHostName(address.substr(hostStart, hostEnd - hostStart));
}

}  // namespace quillbay
