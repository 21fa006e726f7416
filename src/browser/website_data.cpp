#include "browser/website_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "common/product.h"

namespace quillbay {
namespace {

constexpr const char* kFolderName = kProductName;
constexpr const char* kCookieFileName = "cookies.sqlite";

// $variable when it holds an absolute path (a relative one is to be
// ignored), $HOME/fallback otherwise; empty without either.
std::string BaseFolder(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value && *value == '/') return value;
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::string(home) + "/" + fallback;
  return {};
}

// Creates `path` and its missing parents with mode 0700. Returns the error
// text, empty on success.
std::string MakeFolder(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return part + ": " + std::strerror(errno);
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return path + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return path + ": not a folder";
  return {};
}

std::string PrepareFolder(const char* variable, const char* fallback, std::string& problem) {
  const std::string base = BaseFolder(variable, fallback);
  if (base.empty()) {
    problem = std::string("neither $") + variable + " nor $HOME is set";
    return {};
  }
  const std::string folder = base + "/" + kFolderName;
  problem = MakeFolder(folder);
  return problem.empty() ? folder : std::string();
}

// An existing store must be an SQLite database the program may write; an
// empty file is one the engine has not written yet.
std::string CheckCookieFile(const std::string& file) {
  if (access(file.c_str(), F_OK) != 0) {
    if (access(file.substr(0, file.rfind('/')).c_str(), W_OK) != 0)
      return file + ": " + std::strerror(errno);
    return {};
  }
  if (access(file.c_str(), R_OK | W_OK) != 0) return file + ": " + std::strerror(errno);
  std::ifstream in(file, std::ios::binary);
  char header[16] = {};
  in.read(header, sizeof header);
  if (in.gcount() == 0) return {};
  if (in.gcount() < 16 || std::memcmp(header, "SQLite format 3", 16) != 0)
    return file + ": not an SQLite database";
  return {};
}

}  // namespace

WebsiteDataPlaces PrepareWebsiteDataPlaces() {
  WebsiteDataPlaces places;
  std::string cacheProblem;
  places.cacheFolder = PrepareFolder("XDG_CACHE_HOME", ".cache", cacheProblem);
  std::string dataProblem;
  places.dataFolder = PrepareFolder("XDG_DATA_HOME", ".local/share", dataProblem);
  if (places.dataFolder.empty()) {
    places.problem = dataProblem;
    return places;
  }
  const std::string file = places.dataFolder + "/" + kCookieFileName;
  places.problem = CheckCookieFile(file);
  if (places.problem.empty()) places.cookieFile = file;
  return places;
}

}  // namespace quillbay
