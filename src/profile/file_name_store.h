#pragma once
#include <string>

#include "profile/name_store.h"

namespace quillbay {

// The name store of this platform: a per-user settings file laid out like
// the registry key of the Windows version.
//
//   registry                         here
//   HKEY_CURRENT_USER\Software       the configuration home: $XDG_CONFIG_HOME,
//                                    or ~/.config when that is unset, empty
//                                    or not an absolute path
//   key "Quillbay"                   the folder "Quillbay" in it
//   subkey "Name", value "Value"     the file "settings.ini" in that folder,
//                                    section [Name], entry Value
//
// The file's format and how it is saved are those of SettingsFile.
class FileNameStore final : public NameStore {
 public:
  // The program's folder in the user's configuration home (DefaultFolder).
  FileNameStore();
  // `folder` is the program's folder itself, the one that holds the file.
  explicit FileNameStore(std::string folder);

  // "<configuration home>/Quillbay" by the rules above; "" when the user has
  // no home folder at all, and then every operation of the store fails.
  static std::string DefaultFolder();

  const std::string& Folder() const { return folder_; }
  std::string SettingsFile() const;

  void OpenKey() override;
  std::string ReadName() override;
  void WriteName(const std::string& utf8) override;

 private:
  std::string folder_;
};

// The name of the settings file inside the program's folder.
inline constexpr const char* kSettingsFileName = "settings.ini";

}  // namespace quillbay
