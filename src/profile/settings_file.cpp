#include "profile/settings_file.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/debug.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/string.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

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

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that an error of the close (a delayed write error on some
  // file systems) can be seen.
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

enum class FileRead { kRead, kMissing, kFailed };

// Reads the whole file. Only regular files are read: a folder, a pipe or a
// device in the file's place counts as a file that cannot be read (and a pipe
// would otherwise block the start of the program).
FileRead ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return errno == ENOENT ? FileRead::kMissing : FileRead::kFailed;
  struct stat info;
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return FileRead::kFailed;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return FileRead::kFailed;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return FileRead::kRead;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Replaces `target` by a file holding `bytes`: a temporary file in the same
// folder is written and flushed to the disk, then renamed over the target, so
// that at every moment the target holds either the old or the new content in
// full. The temporary file is removed when anything fails. It is created with
// mode 0600, which the settings file then keeps: the name is the user's own.
bool ReplaceFile(const std::string& folder, const std::string& target, std::string_view bytes) {
  std::string temp =
      (fs::path(folder) / ("." + fs::path(target).filename().string() + ".XXXXXX")).string();
  FileDescriptor file(::mkostemp(temp.data(), O_CLOEXEC));
  if (file.get() < 0) return false;
  bool ok = WriteAll(file.get(), bytes);
  ok = ok && ::fsync(file.get()) == 0;
  ok = file.Close() && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Makes the rename itself durable. The new content is in place whatever
  // happens here, so a failure is not reported: the caller would otherwise
  // keep the old name in memory while the file already holds the new one.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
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
    previous_target_ = wxLog::SetActiveTarget(this);
    logging_was_enabled_ = wxLog::EnableLogging(true);
    previous_level_ = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    previous_assert_handler_ = wxSetAssertHandler(&WxComplaints::OnAssert);
  }
  ~WxComplaints() override {
    wxSetAssertHandler(previous_assert_handler_);
    wxLog::SetLogLevel(previous_level_);
    wxLog::EnableLogging(logging_was_enabled_);
    wxLog::SetActiveTarget(previous_target_);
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
  wxLog* previous_target_ = nullptr;
  bool logging_was_enabled_ = true;
  wxLogLevel previous_level_ = wxLOG_Max;
  wxAssertHandler_t previous_assert_handler_ = nullptr;
};

// The settings held by a file's bytes, or nullptr when the bytes are not a
// clean ini text in UTF-8. A byte order mark, which some editors add, is
// allowed. The bytes come from this store's own read, not from wx's, so that
// a failed read is seen as such and not as an empty file.
std::unique_ptr<wxFileConfig> ParseSettings(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  if (bytes.find('\0') != std::string_view::npos || !IsValidUtf8(bytes)) return nullptr;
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

}  // namespace

SettingsFile::Contents::Contents(State state, std::unique_ptr<wxFileConfig> settings)
    : state_(state), settings_(std::move(settings)) {}

SettingsFile::Contents::Contents(Contents&&) noexcept = default;
SettingsFile::Contents& SettingsFile::Contents::operator=(Contents&&) noexcept = default;
SettingsFile::Contents::~Contents() = default;

std::optional<std::string> SettingsFile::Contents::Read(const std::string& path) const {
  if (!settings_) return std::nullopt;
  wxString value;
  if (!settings_->Read(wxString::FromUTF8(path.data(), path.size()), &value)) return std::nullopt;
  return ToUtf8(value);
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
  std::unique_ptr<wxFileConfig> settings = ParseSettings(bytes);
  if (!settings) return Contents(State::kDamaged, nullptr);
  return Contents(State::kRead, std::move(settings));
}

bool SettingsFile::Update(const std::function<bool(wxFileConfig&)>& change) const {
  ClassicCharacterClasses classic;
  // What else the file holds is kept. A file that cannot be read or is
  // damaged is replaced by one that holds the change alone.
  std::unique_ptr<wxFileConfig> settings;
  if (std::string old; ReadWholeFile(path_, old) == FileRead::kRead) settings = ParseSettings(old);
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
  return ReplaceFile(fs::path(path_).parent_path().string(), path_, bytes);
}

}  // namespace quillbay
