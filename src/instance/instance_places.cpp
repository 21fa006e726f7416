#include "instance/instance_places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/product.h"

namespace quillbay {
namespace {

// FNV-1a: the same folder gives the same name in every build of the
// program, which a hash of the standard library does not promise.
std::string Digest(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

// The folder must be ours and closed to others: the socket found there is
// trusted to be this user's program.
std::string CheckPrivateFolder(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return path + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return path + ": not a folder";
  if (info.st_uid != geteuid()) return path + ": belongs to another user";
  if ((info.st_mode & 0022) != 0) return path + ": others may write into it";
  return {};
}

}  // namespace

InstancePlaces FindInstancePlaces(const std::string& guardedFolder) {
  InstancePlaces places;
  std::string folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    folder = runtime;
  } else {
    folder = "/tmp/quillbay-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      places.problem = folder + ": " + std::strerror(errno);
      return places;
    }
  }
  places.problem = CheckPrivateFolder(folder);
  if (!places.problem.empty()) return places;
  places.folder = folder;
  const std::string base = std::string(kDesktopId) + "-" + Digest(guardedFolder);
  places.lockName = base + ".lock";
  places.socketPath = folder + "/" + base + ".socket";
  return places;
}

}  // namespace quillbay
