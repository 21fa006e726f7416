/*
 * Runs PrepareWebsiteDataPlaces against real folders below a temporary root, steering it through
 * HOME and the XDG variables. One test checks which folders are chosen and that only their owner
 * can enter them. The other plants different cookie stores first and checks which are accepted,
 * what problem is reported and that the planted bytes stay the same. In both, the environment and
 * any planted file must be in place before the call, since the result depends on them.
 */
#include "browser/website_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/test_environment.h"
#include "support/test_files.h"
#include "support/test_text.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::ScopedEnv;

// Keeps just the permission bits. The zeroed struct makes a path that cannot be examined come out
// as 0, which fails the comparison with 0700.
unsigned ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  test::WriteBytes(path, bytes);
}

TEST(WebsiteData, FoldersFollowTheBaseDirectoryRulesAndAreMadePrivate) {
  const std::string root = test::MakeTempDir("website-data");
  struct Case {
    std::optional<std::string> dataHome, cacheHome;
    std::string expectedData, expectedCache;  // below root
  };
  // Without usable XDG values the folders fall back to HOME; the last row shows that an empty
  // value counts as unusable too.
  const Case cases[] = {
      {root + "/a/data", root + "/a/cache", "/a/data/Quillbay", "/a/cache/Quillbay"},
      {std::nullopt, std::nullopt, "/home/.local/share/Quillbay", "/home/.cache/Quillbay"},
      // A relative path is to be ignored.
      {"relative/data", "", "/home/.local/share/Quillbay", "/home/.cache/Quillbay"},
  };
  for (const auto& c : cases) {
    ScopedEnv home("HOME", root + "/home");
    ScopedEnv data("XDG_DATA_HOME", c.dataHome);
    ScopedEnv cache("XDG_CACHE_HOME", c.cacheHome);
    const WebsiteDataPlaces places = PrepareWebsiteDataPlaces();
    EXPECT_EQ(places.dataFolder, root + c.expectedData);
    EXPECT_EQ(places.cacheFolder, root + c.expectedCache);
    EXPECT_EQ(places.cookieFile, root + c.expectedData + "/cookies.sqlite");
    EXPECT_EQ(places.problem, "");
    EXPECT_EQ(ModeOf(places.dataFolder), 0700u) << places.dataFolder;
    EXPECT_EQ(ModeOf(places.cacheFolder), 0700u) << places.cacheFolder;
  }
  // A relative path would resolve against the working directory, so this shows that the ignored
  // value created nothing there.
  EXPECT_FALSE(fs::exists("relative"));
}

TEST(WebsiteData, AStoreThatCannotBeOpenedLeavesCookiesInMemoryAndTheFileAsItWas) {
  const std::string root = test::MakeTempDir("website-data");
  // A regular file used as a parent folder makes creating anything below it fail.
  WriteFile(root + "/plain-file", "not a folder");
  struct Case {
    const char* name;
    std::string dataHome;
    // An empty string plants a zero-byte file, which is a usable store, while nullopt plants
    // nothing.
    std::optional<std::string> storeBytes;  // written first, when given
    bool usable;
    std::string problemPart;
  };
  // The length of 16 keeps the terminating zero byte, which belongs to the SQLite header; without
  // it the string would end after 15 characters.
  const std::string sqlite = std::string("SQLite format 3\0", 16) + "rest of the page";
  const Case cases[] = {
      {"good store", root + "/good", sqlite, true, ""},
      {"empty store", root + "/empty", std::string(), true, ""},
      {"damaged store", root + "/damaged", std::string("{\"cookies\": []}"), false,
       "not an SQLite database"},
      {"short store", root + "/short", std::string("SQLite"), false, "not an SQLite database"},
      {"folder under a file", root + "/plain-file/data", std::nullopt, false, "plain-file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.dataHome + "/Quillbay/cookies.sqlite";
    if (c.storeBytes) WriteFile(file, *c.storeBytes);
    ScopedEnv data("XDG_DATA_HOME", c.dataHome);
    ScopedEnv cache("XDG_CACHE_HOME", root + "/cache");
    const WebsiteDataPlaces places = PrepareWebsiteDataPlaces();
    EXPECT_EQ(places.cookieFile, c.usable ? file : "");
    EXPECT_EQ(places.problem.empty(), c.usable) << places.problem;
    // An empty problemPart is found at position 0 in any text, so for usable rows the check above
    // is the one that counts.
    EXPECT_NE(places.problem.find(c.problemPart), std::string::npos) << places.problem;
    // The cache folder is expected in every row: an unusable cookie store must not take it away.
    EXPECT_EQ(places.cacheFolder, root + "/cache/Quillbay");
    if (c.storeBytes) {
      EXPECT_EQ(ReadBytes(file), *c.storeBytes);
    }
  }
}

}  // namespace
}  // namespace quillbay
