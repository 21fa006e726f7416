#include "profile/post_draft_store.h"

#include <wx/fileconf.h>
#include <wx/string.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "profile/settings_file.h"
#include "services/bookmark_services.h"

namespace quillbay {
namespace {

constexpr const char* kPostSection = "Post";
constexpr const char* kUrlPath = "/Post/Url";
constexpr const char* kTitlePath = "/Post/Title";
constexpr const char* kDescriptionPath = "/Post/Description";
constexpr const char* kTagsPath = "/Post/Tags";
constexpr const char* kMarkedPath = "/Post/Marked";
constexpr char kMarkSeparator = ',';
// An edited text's entry: "Text." and the network's service id; the
// chosen pictures': "Pictures." and the id.
constexpr std::string_view kTextPrefix = "Text.";
constexpr std::string_view kPicturesPrefix = "Pictures.";

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

std::string JoinIds(const std::vector<std::string>& ids) {
  std::string joined;
  for (const std::string& id : ids) {
    if (!joined.empty()) joined += kMarkSeparator;
    joined += id;
  }
  return joined;
}

// What a service id may be: 1 to 32 of a-z 0-9 _ -, as the catalogues
// allow.
bool IsServiceId(std::string_view id) {
  return !id.empty() && id.size() <= 32 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

struct SplitMarks {
  std::vector<std::string> ids;         // the column's first, in its order; then the others
  std::vector<std::string> passedOver;  // entries that are no service id
};

// The ids of a mark entry. An id the column does not have today is kept: its
// service may be hidden by a catalogue that failed to load, or come back.
SplitMarks SplitIds(std::string_view joined, const std::vector<std::string>& serviceIds) {
  std::vector<std::string> listed;
  SplitMarks split;
  for (bool more = !joined.empty(); more;) {
    const std::size_t end = joined.find(kMarkSeparator);
    const std::string id(joined.substr(0, end));
    if (!IsServiceId(id))
      split.passedOver.push_back(id);
    else if (std::find(listed.begin(), listed.end(), id) == listed.end())
      listed.push_back(id);
    more = end != std::string_view::npos;
    if (more) joined.remove_prefix(end + 1);
  }
  // The column's in its order whatever order the file gives, then the others
  // as the file gives them.
  for (const std::string& id : serviceIds)
    if (std::find(listed.begin(), listed.end(), id) != listed.end()) split.ids.push_back(id);
  for (const std::string& id : listed)
    if (std::find(serviceIds.begin(), serviceIds.end(), id) == serviceIds.end())
      split.ids.push_back(id);
  return split;
}

std::vector<std::string> ThirteenIds() {
  std::vector<std::string> ids;
  for (const auto& service : BookmarkServices()) ids.emplace_back(service.id);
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
    SplitMarks split = SplitIds(*marked, serviceIds);
    draft.marked = std::move(split.ids);
    for (const std::string& id : split.passedOver)
      loaded.notes.push_back(settingsFile_ + ": [Post] Marked: \"" + id +
                             "\" is no service id; passed over");
  }
  for (const std::string& name : contents.EntryNames(kPostSection)) {
    const bool isText = name.starts_with(kTextPrefix);
    if (!isText && !name.starts_with(kPicturesPrefix)) continue;
    const std::string id = name.substr(isText ? kTextPrefix.size() : kPicturesPrefix.size());
    const auto text = contents.Read(std::string("/Post/") + name);
    if (!IsServiceId(id) || !text) {
      loaded.notes.push_back(settingsFile_ + ": [Post] " + name + ": \"" + id +
                             "\" is no service id; passed over");
      continue;
    }
    (isText ? draft.edited : draft.pictures)[id] = *text;
  }
  return loaded;
}

bool PostDraftStore::Save(const PostDraft& draft) const {
  if (settingsFile_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  return quillbay::SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    // The texts of an earlier round (or of a network whose edit was undone)
    // go; those of this draft are written anew.
    std::vector<wxString> oldTexts;
    settings.SetPath(std::string("/") + kPostSection);
    wxString name;
    long cookie = 0;
    for (bool more = settings.GetFirstEntry(name, cookie); more;
         more = settings.GetNextEntry(name, cookie))
      if (name.utf8_string().starts_with(kTextPrefix) ||
          name.utf8_string().starts_with(kPicturesPrefix))
        oldTexts.push_back(name);
    settings.SetPath("/");
    for (const wxString& old : oldTexts)
      settings.DeleteEntry(wxString("/") + kPostSection + "/" + old, false);
    for (const auto& [id, text] : draft.edited)
      if (IsServiceId(id) &&
          !settings.Write(FromUtf8(std::string("/Post/") + std::string(kTextPrefix) + id),
                          FromUtf8(text)))
        return false;
    for (const auto& [id, kept] : draft.pictures)
      if (IsServiceId(id) &&
          !settings.Write(FromUtf8(std::string("/Post/") + std::string(kPicturesPrefix) + id),
                          FromUtf8(kept)))
        return false;
    return settings.Write(kUrlPath, FromUtf8(draft.url)) &&
           settings.Write(kTitlePath, FromUtf8(draft.title)) &&
           settings.Write(kDescriptionPath, FromUtf8(draft.description)) &&
           settings.Write(kTagsPath, FromUtf8(draft.tags)) &&
           settings.Write(kMarkedPath, FromUtf8(JoinIds(draft.marked)));
  });
}

}  // namespace quillbay
