#include "profile/post_draft_store.h"

#include <wx/fileconf.h>
#include <wx/string.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "profile/settings_file.h"
#include "services/service_catalogue.h"

namespace quillbay {
namespace {

constexpr const char* kPostSection = "Post";
constexpr const char* kUrlPath = "/Post/Url";
constexpr const char* kTitlePath = "/Post/Title";
constexpr const char* kDescriptionPath = "/Post/Description";
constexpr const char* kTagsPath = "/Post/Tags";
constexpr const char* kMarkedPath = "/Post/Marked";
constexpr char kMarkSeparator = ',';

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

std::string JoinIds(const std::vector<std::string>& ids) {
  std::string joined;
  for (const std::string& id : ids) {
    if (!joined.empty()) joined += kMarkSeparator;
    joined += id;
  }
  return joined;
}

// The ids of a mark entry, or nullopt when one of them names no service or
// comes twice.
std::optional<std::vector<std::string>> SplitIds(std::string_view joined,
                                                 const std::vector<std::string>& serviceIds) {
  std::vector<std::string> ids;
  while (!joined.empty()) {
    const std::size_t end = joined.find(kMarkSeparator);
    const std::string id(joined.substr(0, end));
    if (std::find(serviceIds.begin(), serviceIds.end(), id) == serviceIds.end() ||
        std::find(ids.begin(), ids.end(), id) != ids.end())
      return std::nullopt;
    ids.push_back(id);
    if (end == std::string_view::npos) break;
    joined.remove_prefix(end + 1);
    if (joined.empty()) return std::nullopt;  // a trailing separator
  }
  // Stored in column order whatever order the file gives.
  std::vector<std::string> ordered;
  for (const std::string& id : serviceIds)
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) ordered.push_back(id);
  return ordered;
}

std::vector<std::string> ThirteenIds() {
  std::vector<std::string> ids;
  for (const auto& service : ServiceCatalogue()) ids.emplace_back(service.id);
  return ids;
}

}  // namespace

PostDraftStore::PostDraftStore(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {}

PostDraftStore::Loaded PostDraftStore::Load() const { return Load(ThirteenIds()); }

PostDraftStore::Loaded PostDraftStore::Load(const std::vector<std::string>& serviceIds) const {
  Loaded loaded;
  const quillbay::SettingsFile::Contents contents = quillbay::SettingsFile(settingsFile_).Load();
  if (const auto problem = contents.SectionProblem(kPostSection)) {
    if (!problem->empty())
      loaded.notes.push_back(settingsFile_ + ": " + *problem + "; the post's texts start empty");
    return loaded;
  }
  PostDraft& draft = loaded.draft;
  draft.url = contents.Read(kUrlPath).value_or(std::string());
  draft.title = contents.Read(kTitlePath).value_or(std::string());
  draft.description = contents.Read(kDescriptionPath).value_or(std::string());
  draft.tags = contents.Read(kTagsPath).value_or(std::string());
  if (const auto marked = contents.Read(kMarkedPath)) {
    if (auto ids = SplitIds(*marked, serviceIds))
      draft.marked = std::move(*ids);
    else
      loaded.notes.push_back(settingsFile_ + ": [Post] Marked=\"" + *marked +
                             "\" is not a list of services; no service is marked");
  }
  return loaded;
}

bool PostDraftStore::Save(const PostDraft& draft) const {
  if (settingsFile_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  return quillbay::SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    return settings.Write(kUrlPath, FromUtf8(draft.url)) &&
           settings.Write(kTitlePath, FromUtf8(draft.title)) &&
           settings.Write(kDescriptionPath, FromUtf8(draft.description)) &&
           settings.Write(kTagsPath, FromUtf8(draft.tags)) &&
           settings.Write(kMarkedPath, FromUtf8(JoinIds(draft.marked)));
  });
}

}  // namespace quillbay
