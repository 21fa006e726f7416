#include "profile/settings_file.h"

#include <locale.h>
#include <wx/debug.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/string.h>

#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "common/file_replacement.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// wx's own decoder lets surrogates and code points above U+10FFFF through,
// and those would not come back out as the bytes stored.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    if (text.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      const unsigned char min = k == 1 ? low : 0x80;
      const unsigned char max = k == 1 ? high : 0xBF;
      if (byte < min || byte > max) return false;
    }
    i += extra + 1;
  }
  return true;
}

namespace {

std::string ToUtf8(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return std::string(bytes.data(), bytes.length());
}

// wxFileConfig decides by iswspace() whether a value's leading character is
// a blank that needs quotes when it writes, and which leading characters to
// skip when it reads; under a UTF-8 locale that includes spaces such as
// U+2003, under the "C" locale only ASCII ones. A file written under one
// locale and read under the other would lose such a leading space, so this
// store reads and writes with the character classes of the "C" locale, on
// this thread only, whatever the locale of the program.
class ClassicCharacterClasses {
 public:
  ClassicCharacterClasses() : classic_(::newlocale(LC_CTYPE_MASK, "C", nullptr)) {
    if (classic_) previous_ = ::uselocale(classic_);
  }
  ~ClassicCharacterClasses() {
    if (!classic_) return;
    ::uselocale(previous_);
    ::freelocale(classic_);
  }
  ClassicCharacterClasses(const ClassicCharacterClasses&) = delete;
  ClassicCharacterClasses& operator=(const ClassicCharacterClasses&) = delete;

 private:
  locale_t classic_;
  locale_t previous_ = nullptr;
};

// wxFileConfig reports what it finds wrong in a file through the log (a line
// without "=", an unclosed section header, an entry given twice, a trailing
// backslash) and, for a few malformed lines, through a failed assertion. In
// the window build either would pop up a message box of its own. While wx
// works on the settings both are caught here instead, and either one means
// that the file is damaged.
class WxComplaints : public wxLog {
 public:
  WxComplaints() {
    asserted_ = false;
    previousTarget_ = wxLog::SetActiveTarget(this);
    loggingWasEnabled_ = wxLog::EnableLogging(true);
    previousLevel_ = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    previousAssertHandler_ = wxSetAssertHandler(&WxComplaints::OnAssert);
  }
  ~WxComplaints() override {
    wxSetAssertHandler(previousAssertHandler_);
    wxLog::SetLogLevel(previousLevel_);
    wxLog::EnableLogging(loggingWasEnabled_);
    wxLog::SetActiveTarget(previousTarget_);
  }
  WxComplaints(const WxComplaints&) = delete;
  WxComplaints& operator=(const WxComplaints&) = delete;

  bool Any() const { return complained_ || asserted_; }

 protected:
  void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
    if (level <= wxLOG_Warning) complained_ = true;
  }

 private:
  static void OnAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    asserted_ = true;
  }

  // The assertion handler is a plain function; the program has one thread.
  static inline bool asserted_ = false;
  bool complained_ = false;
  wxLog* previousTarget_ = nullptr;
  bool loggingWasEnabled_ = true;
  wxLogLevel previousLevel_ = wxLOG_Max;
  wxAssertHandler_t previousAssertHandler_ = nullptr;
};

// wxFileConfig reads an entry whose name begins with "!" as one that no write
// may change; it drops a backslash before any character of a name, so "\!"
// begins such a name too. This program never writes such a line; one put
// there by hand would make its entry impossible to save, so it counts as
// damage.
bool HasImmutableEntry(std::string_view bytes) {
  bool lineStart = true;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lineStart = true;
    } else if (lineStart &&
               (c == '!' || (c == '\\' && i + 1 < bytes.size() && bytes[i + 1] == '!'))) {
      return true;
    } else if (c != ' ' && c != '\t' && c != '\v' && c != '\f') {
      lineStart = false;
    }
  }
  return false;
}

// The settings held by a file's bytes, or nullptr when the bytes are not a
// clean ini text in UTF-8. A byte order mark, which some editors add, is
// allowed. The bytes come from this store's own read, not from wx's, so that
// a failed read is seen as such and not as an empty file.
std::unique_ptr<wxFileConfig> ParseSettings(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  if (bytes.find('\0') != std::string_view::npos || !IsValidUtf8(bytes)) return nullptr;
  if (HasImmutableEntry(bytes)) return nullptr;
  WxComplaints complaints;
  wxMemoryInputStream input(bytes.data(), bytes.size());
  // This constructor gives the local-file style; escapes stay on (no
  // wxCONFIG_USE_NO_ESCAPE_CHARACTERS), since they are what keep backslashes,
  // tabs and line ends in a name intact.
  auto settings = std::make_unique<wxFileConfig>(input, wxConvUTF8);
  // A name such as "$HOME" or "%PATH%" is a name, not a variable.
  settings->SetExpandEnvVars(false);
  if (complaints.Any()) return nullptr;
  return settings;
}

// One section of a file as it stands there: its header line, if any, and the
// lines up to the next header, line ends included.
struct SectionText {
  std::string name;  // between "[" and "]"; empty before the first header
  bool hasHeader = false;
  std::string bytes;
};

// Cuts a file into its sections the way wxFileConfig reads them: a line ends
// at LF, CR LF or a lone CR, and a line whose first non-blank character is
// "[" starts a section.
std::vector<SectionText> SplitSections(std::string_view bytes) {
  std::vector<SectionText> sections(1);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end != std::string_view::npos && bytes[end] == '\r' && next < bytes.size() &&
        bytes[next] == '\n')
      ++next;
    const std::string_view line = bytes.substr(start, next - start);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] == '[') {
      std::string_view name = line.substr(first + 1);
      name = name.substr(0, name.find_first_of("]\r\n"));
      const std::size_t nameStart = name.find_first_not_of(" \t");
      name = nameStart == std::string_view::npos ? std::string_view() : name.substr(nameStart);
      name = name.substr(0, name.find_last_not_of(" \t") + 1);
      sections.push_back({std::string(name), true, {}});
    }
    sections.back().bytes.append(line);
    start = next;
  }
  return sections;
}

// The sections of a damaged file that parse on their own, and the names of
// those that do not (a name may be given twice). nullptr when even the sound
// sections do not parse together (a section given twice with the same entry).
std::unique_ptr<wxFileConfig> ParseIntactSections(std::string_view bytes,
                                                  std::vector<std::string>& damaged) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  damaged.clear();
  std::string intact;
  for (SectionText& section : SplitSections(bytes)) {
    if (ParseSettings(section.bytes)) {
      intact += section.bytes;
      // A section cut off by the end of the file gets its line end back, so
      // that the next one still starts a line of its own.
      if (!intact.empty() && intact.back() != '\n' && intact.back() != '\r') intact += '\n';
    } else {
      damaged.push_back(section.hasHeader ? section.name : std::string());
    }
  }
  return ParseSettings(intact);
}

}  // namespace

SettingsFile::Contents::Contents(State state, std::unique_ptr<wxFileConfig> settings)
    : state_(state), settings_(std::move(settings)) {}

SettingsFile::Contents::Contents(std::unique_ptr<wxFileConfig> settings,
                                 std::vector<std::string> damagedSections)
    : state_(State::kDamaged),
      settings_(std::move(settings)),
      damagedSections_(std::move(damagedSections)) {}

SettingsFile::Contents::Contents(Contents&&) noexcept = default;
SettingsFile::Contents& SettingsFile::Contents::operator=(Contents&&) noexcept = default;
SettingsFile::Contents::~Contents() = default;

std::optional<std::string> SettingsFile::Contents::Read(const std::string& path) const {
  if (!settings_) return std::nullopt;
  wxString value;
  if (!settings_->Read(wxString::FromUTF8(path.data(), path.size()), &value)) return std::nullopt;
  return ToUtf8(value);
}

std::vector<std::string> SettingsFile::Contents::EntryNames(std::string_view section) const {
  std::vector<std::string> names;
  if (!settings_) return names;
  const wxString path = "/" + wxString::FromUTF8(section.data(), section.size());
  if (!settings_->HasGroup(path)) return names;
  const wxString before = settings_->GetPath();
  settings_->SetPath(path);
  wxString name;
  long cookie = 0;
  for (bool more = settings_->GetFirstEntry(name, cookie); more;
       more = settings_->GetNextEntry(name, cookie))
    names.push_back(ToUtf8(name));
  settings_->SetPath(before);
  return names;
}

std::optional<std::string> SettingsFile::Contents::SectionProblem(std::string_view section) const {
  switch (state_) {
    case State::kMissing:
      return std::string();
    case State::kUnreadable:
      return "cannot be read";
    case State::kDamaged:
      // Damage elsewhere in the file leaves this section usable.
      if (!SectionIntact(section)) return "damaged";
      break;
    case State::kRead:
      break;
  }
  return std::nullopt;
}

bool SettingsFile::Contents::SectionIntact(std::string_view section) const {
  switch (state_) {
    case State::kRead:
    case State::kMissing:
      return true;
    case State::kUnreadable:
      return false;
    case State::kDamaged:
      break;
  }
  if (!settings_) return false;
  for (const std::string& damaged : damagedSections_)
    if (damaged.empty() || damaged == section) return false;
  return true;
}

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

SettingsFile::Contents SettingsFile::Load() const {
  std::string bytes;
  switch (ReadWholeFile(path_, bytes)) {
    case FileRead::kMissing:
      return Contents(State::kMissing, nullptr);
    case FileRead::kFailed:
      return Contents(State::kUnreadable, nullptr);
    case FileRead::kRead:
      break;
  }
  ClassicCharacterClasses classic;
  if (std::unique_ptr<wxFileConfig> settings = ParseSettings(bytes))
    return Contents(State::kRead, std::move(settings));
  // A fault in one section does not hide the others.
  std::vector<std::string> damaged;
  std::unique_ptr<wxFileConfig> intact = ParseIntactSections(bytes, damaged);
  if (!intact) return Contents(State::kDamaged, nullptr);
  return Contents(std::move(intact), std::move(damaged));
}

bool SettingsFile::Update(const std::function<bool(wxFileConfig&)>& change) const {
  ClassicCharacterClasses classic;
  std::string target;
  if (!FollowLinks(path_, target)) return false;
  // What else the file holds is kept. Of a file that cannot be read or is
  // damaged, a copy is kept first, and what could be read goes on.
  std::string old;
  const FileRead read = ReadWholeFile(target, old);
  bool keepCopy = read == FileRead::kFailed;
  std::unique_ptr<wxFileConfig> settings;
  if (read == FileRead::kRead) {
    settings = ParseSettings(old);
    if (!settings) {
      keepCopy = true;
      std::vector<std::string> damaged;
      settings = ParseIntactSections(old, damaged);
    }
  }
  if (!settings) settings = ParseSettings({});
  if (!settings) return false;

  wxMemoryOutputStream output;
  {
    WxComplaints complaints;
    const bool written = change(*settings) && settings->Save(output, wxConvUTF8);
    if (!written || complaints.Any()) return false;
  }
  std::string bytes(output.GetLength(), '\0');
  output.CopyTo(bytes.data(), bytes.size());
  // A read drops one byte order mark. Text that itself begins with U+FEFF (an
  // entry's name, kept from a file that had two marks) gets a mark before it,
  // so that the next read drops that one and not the name's first character.
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.insert(0, kUtf8ByteOrderMark);
  if (keepCopy && !KeepCopy(target, read == FileRead::kRead ? &old : nullptr)) return false;
  // The new file has the 0600 of a fresh temporary file, whatever the old one
  // had: the name is the user's own.
  return ReplaceFile(fs::path(target).parent_path().string(), target, bytes);
}

}  // namespace quillbay
