#include "common/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

namespace quillbay {

namespace fs = std::filesystem;

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileDescriptor::Close() {
  const int fd = std::exchange(fd_, -1);
  return ::close(fd) == 0;
}

FileRead ReadWholeFile(const std::string& path, std::string& bytes, mode_t* mode) {
  bytes.clear();
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return errno == ENOENT ? FileRead::kMissing : FileRead::kFailed;
  struct stat info;
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return FileRead::kFailed;
  if (mode) *mode = info.st_mode & 07777;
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

bool ReplaceFile(const std::string& folder, const std::string& target, std::string_view bytes,
                 std::optional<mode_t> mode) {
  std::string temp =
      (fs::path(folder) / ("." + fs::path(target).filename().string() + ".XXXXXX")).string();
  FileDescriptor file(::mkostemp(temp.data(), O_CLOEXEC));
  if (file.get() < 0) return false;
  bool ok = !mode || ::fchmod(file.get(), *mode) == 0;
  ok = ok && WriteAll(file.get(), bytes);
  ok = ok && ::fsync(file.get()) == 0;
  ok = file.Close() && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Makes the rename itself durable. The new content is in place whatever
  // happens here, so a failure is not reported: the caller would otherwise
  // keep the old content in memory while the file already holds the new one.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

bool FollowLinks(const std::string& path, std::string& target) {
  fs::path current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = current.string();
      return true;
    }
    std::error_code error;
    const fs::path next = fs::read_symlink(current, error);
    if (error) return false;
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return false;
}

bool KeepCopy(const std::string& target, const std::string* bytes, std::string* kept) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "";
  if (::localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = target + ".bak-" + stamp;
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const std::string copy = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    const auto done = [&] {
      if (kept) *kept = copy;
      return true;
    };
    if (::link(target.c_str(), copy.c_str()) == 0) return done();
    if (errno == EEXIST) continue;
    if (!bytes) return false;
    FileDescriptor file(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.get() < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (WriteAll(file.get(), *bytes) && ::fsync(file.get()) == 0 && file.Close()) return done();
    ::unlink(copy.c_str());
    return false;
  }
  return false;
}

}  // namespace quillbay
