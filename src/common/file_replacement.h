#pragma once
// Whole-file reads and atomic replacement of the user's own files (the
// settings file, the services file): what the program writes there is either
// the old content or the new one in full, whatever happens during the write,
// and a file that is replaced without having been understood is kept first.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that an error of the close (a delayed write error on some
  // file systems) can be seen.
  bool Close();

 private:
  int fd_;
};

enum class FileRead { kRead, kMissing, kFailed };

// Reads the whole file into `bytes`, and its permission bits into `mode` when
// given. Only regular files are read: a folder, a pipe or a device in the
// file's place counts as a file that cannot be read (and a pipe would
// otherwise block the caller).
FileRead ReadWholeFile(const std::string& path, std::string& bytes, mode_t* mode = nullptr);

// Writes all of `bytes`, going on after interrupted or partial writes.
bool WriteAll(int fd, std::string_view bytes);

// Replaces `target` (in `folder`) by a file holding `bytes`: a temporary file
// in the same folder is written and flushed to the disk, then renamed over
// the target, so that at every moment the target holds either the old or the
// new content in full. The temporary file is removed when anything fails.
// The new file gets `mode`, or without one the 0600 of the temporary file.
bool ReplaceFile(const std::string& folder, const std::string& target, std::string_view bytes,
                 std::optional<mode_t> mode = std::nullopt);

// The file a path stands for: the path itself, or, for a symbolic link, the
// file the chain of links ends at (which need not exist yet). False for a
// loop or a link that cannot be read.
bool FollowLinks(const std::string& path, std::string& target);

// Keeps the file at `target` under a new name beside it before it is
// replaced, "<name>.bak-<YYYYMMDD-HHMMSS>" (with "-2", "-3"… when that is
// taken): a hard link, so that even a file this program may not read is kept
// byte for byte with its mode; a copy of `bytes` when the file system has no
// links. The kept file's path goes to `kept` when given.
bool KeepCopy(const std::string& target, const std::string* bytes, std::string* kept = nullptr);

}  // namespace quillbay
