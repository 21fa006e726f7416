#include "profile/file_name_store.h"

#include <pwd.h>
#include <unistd.h>
#include <wx/fileconf.h>
#include <wx/string.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "common/app_error.h"
#include "common/product.h"
#include "profile/settings_file.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// The registry layer's messages, with the subkey and value names filled in.
constexpr const char* kCreateKeyFailed = "Failed to create key Name";
constexpr const char* kGetDataFailed = "Failed to get data for 'Value'";
constexpr const char* kInvalidDataType = "Invalid data type for 'Value'";
constexpr const char* kSetDataFailed = "Failed to set data for 'Value'";

constexpr const char* kProgramFolderName = kProductName;
constexpr const char* kNameSection = "Name";
constexpr const char* kNameEntryPath = "/Name/Value";

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // No $HOME (a service or a stripped environment): the password database.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir)
    return found->pw_dir;
  return {};
}

}  // namespace

FileNameStore::FileNameStore() : folder_(DefaultFolder()) {}

FileNameStore::FileNameStore(std::string folder) : folder_(std::move(folder)) {}

std::string FileNameStore::DefaultFolder() {
  // The XDG base directory rules: $XDG_CONFIG_HOME when it holds an absolute
  // path (a relative one is to be ignored), ~/.config otherwise.
  fs::path base;
  if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome && *configHome == '/') {
    base = configHome;
  } else {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    base = fs::path(home) / ".config";
  }
  return (base / kProgramFolderName).string();
}

std::string FileNameStore::SettingsFile() const {
  if (folder_.empty()) return {};
  return (fs::path(folder_) / kSettingsFileName).string();
}

void FileNameStore::OpenKey() {
  if (folder_.empty()) throw AppError(kCreateKeyFailed);
  std::error_code error;
  fs::create_directories(folder_, error);
  // What counts is that a folder is there afterwards: a regular file or a
  // dangling link in its place fails here too.
  if (!fs::is_directory(folder_, error)) throw AppError(kCreateKeyFailed);
}

std::string FileNameStore::ReadName() {
  if (folder_.empty()) throw AppError(kGetDataFailed);
  const quillbay::SettingsFile::Contents contents = quillbay::SettingsFile(SettingsFile()).Load();
  switch (contents.state()) {
    case quillbay::SettingsFile::State::kMissing:
      return {};
    case quillbay::SettingsFile::State::kUnreadable:
      throw AppError(kGetDataFailed);
    case quillbay::SettingsFile::State::kDamaged:
      // A fault elsewhere in the file does not keep the name from loading.
      if (!contents.SectionIntact(kNameSection)) throw AppError(kInvalidDataType);
      break;
    case quillbay::SettingsFile::State::kRead:
      break;
  }
  return contents.Read(kNameEntryPath).value_or(std::string());
}

void FileNameStore::WriteName(const std::string& utf8) {
  if (folder_.empty()) throw AppError(kSetDataFailed);
  // The registry stores a zero-terminated string: a zero character ends the
  // text there, and so it does here.
  const std::string name = utf8.substr(0, utf8.find('\0'));
  if (!IsValidUtf8(name)) throw AppError(kSetDataFailed);
  const bool saved = quillbay::SettingsFile(SettingsFile()).Update([&](wxFileConfig& settings) {
    return settings.Write(kNameEntryPath, wxString::FromUTF8(name.data(), name.size()));
  });
  if (!saved) throw AppError(kSetDataFailed);
}

}  // namespace quillbay
