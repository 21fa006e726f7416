#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class wxFileConfig;

namespace quillbay {

// Strict UTF-8 (RFC 3629): no overlong forms, no UTF-16 surrogates, nothing
// above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The program's settings file: wxFileConfig's ini format in UTF-8, without a
// byte order mark (one written by an editor is accepted when reading):
//
//   [Name]
//   Value=Иван Петров
//
// A value that begins with a blank or a quote is written in quotes, and
// backslashes, tabs, carriage returns and line feeds are written as \\, \t,
// \r and \n, so every text reads back exactly as it was saved. Environment
// variables in values are not expanded.
//
// Nothing stays open between calls: each load reads the whole file, and each
// update reads it again, applies its change and saves the result. A save
// writes a temporary file in the same folder and renames it over the settings
// file, so a crash or a full disk during a save leaves the old content intact.
class SettingsFile {
 public:
  enum class State {
    kRead,        // read and parsed
    kMissing,     // there is no such file
    kUnreadable,  // the file is there but could not be read
    kDamaged,     // the file was read but is not a clean ini text in UTF-8
  };

  // What the file held when it was loaded.
  class Contents {
   public:
    Contents(State state, std::unique_ptr<wxFileConfig> settings);
    // A damaged file whose undamaged sections were read into `settings`.
    Contents(std::unique_ptr<wxFileConfig> settings, std::vector<std::string> damagedSections);
    Contents(Contents&&) noexcept;
    Contents& operator=(Contents&&) noexcept;
    ~Contents();

    State state() const { return state_; }
    // The entry at `path` ("/Section/Key") in UTF-8; nullopt when it is not
    // there or the file was not read.
    std::optional<std::string> Read(const std::string& path) const;
    // The names of the entries of `section` ("Post"), in the file's order;
    // none when it is not there or the file was not read.
    std::vector<std::string> EntryNames(std::string_view section) const;
    // True when the entries of `section` (a name such as "Name") are as the
    // file holds them: the file is missing, or it was read and neither that
    // section nor the lines before the first section are damaged. In a
    // damaged file, Read answers for such sections only.
    bool SectionIntact(std::string_view section) const;
    // Why the entries of `section` cannot be used, for a note ("cannot be
    // read", "damaged"); an empty text when the file is not there, so there
    // is nothing to read and nothing to say; nullopt when they can be read.
    std::optional<std::string> SectionProblem(std::string_view section) const;

   private:
    State state_;
    std::unique_ptr<wxFileConfig> settings_;
    std::vector<std::string> damagedSections_;
  };

  explicit SettingsFile(std::string path);

  const std::string& Path() const { return path_; }

  Contents Load() const;

  // Applies `change` to what the file holds and saves the result; other
  // sections, entries and comment lines are kept. False when the change
  // reports failure or the file could not be saved; the file then keeps its
  // old content.
  //
  // Nothing that could not be read is lost. When the file is there but
  // cannot be read, or some of it is damaged, the save first keeps the old
  // file beside it as "<name>.bak-<YYYYMMDD-HHMMSS>" (a hard link, so its
  // bytes and mode stay exactly as they were), then writes what could be read
  // with the change; when no such copy can be made, nothing is saved.
  //
  // A settings file that is a symbolic link is written through: the file it
  // points to is replaced, atomically, in its own folder, and the link stays.
  bool Update(const std::function<bool(wxFileConfig&)>& change) const;

 private:
  std::string path_;
};

}  // namespace quillbay
