/*
 * Checks how a settings folder is turned into a lock name and a socket path inside the folder that
 * XDG_RUNTIME_DIR names. Each test points that variable at a temporary folder, calls
 * FindInstancePlaces and looks at the returned fields. A usable runtime folder comes back in
 * folder with problem empty, a refused one the other way round. The variable has to be set before
 * the call, as the result depends on it.
 */
#include "instance/instance_places.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <filesystem>
#include <string>

#include "support/test_environment.h"
#include "support/test_files.h"
#include "support/test_text.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

std::string PrivateFolder(const std::string& hint) {
  const std::string folder = test::MakeTempDir(hint);
  // Sets the mode outright, so the tests do not depend on the one the helper gave the folder.
  chmod(folder.c_str(), 0700);
  return folder;
}

TEST(InstancePlaces, EachSettingsFolderHasItsOwnLockAndSocketInTheRuntimeFolder) {
  const std::string runtime = PrivateFolder("runtime");
  ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime);
  const InstancePlaces first = FindInstancePlaces("/home/anna/.config/Quillbay");
  const InstancePlaces again = FindInstancePlaces("/home/anna/.config/Quillbay");
  const InstancePlaces other = FindInstancePlaces("/home/boris/.config/Quillbay");
  EXPECT_EQ(first.problem, "");
  EXPECT_EQ(first.folder, runtime);
  EXPECT_EQ(first.lockName, again.lockName);
  EXPECT_EQ(first.socketPath, again.socketPath);
  EXPECT_NE(first.lockName, other.lockName);
  EXPECT_NE(first.socketPath, other.socketPath);
  // Cuts off the five characters of ".lock". Were the ending different, the next check would fail,
  // since base + ".lock" would not give the name back.
  const std::string base = first.lockName.substr(0, first.lockName.size() - 5);
  EXPECT_EQ(first.lockName, base + ".lock");
  EXPECT_EQ(first.socketPath, runtime + "/" + base + ".socket");
  EXPECT_EQ(base.rfind("ru.quillbay.Quillbay-", 0), 0u) << base;
  // Nothing is made in the runtime folder before the program claims it.
  EXPECT_TRUE(fs::is_empty(runtime));
}

TEST(InstancePlaces, ARuntimeFolderOthersCouldTamperWithIsRefused) {
  const std::string root = test::MakeTempDir("runtime-cases");
  enum class Kind { kFolder, kFile, kMissing };
  struct Case {
    const char* name;
    Kind kind;
    mode_t mode;
    bool usable;
  };
  // The write bits for group and others decide: 0750 lets the group look and passes, 0770 lets it
  // write and is refused.
  const Case cases[] = {
      {"private", Kind::kFolder, 0700, true},
      {"group-readable", Kind::kFolder, 0750, true},
      {"group-writable", Kind::kFolder, 0770, false},
      {"world-writable", Kind::kFolder, 0777, false},
      {"file", Kind::kFile, 0600, false},
      {"missing", Kind::kMissing, 0, false},
  };
  for (const Case& c : cases) {
    const std::string path = root + "/" + c.name;
    if (c.kind == Kind::kFile) test::WriteBytes(path, "");
    if (c.kind == Kind::kFolder) fs::create_directory(path);
    // The umask would take bits from a mode given at creation, 0777 becoming 0755 under 022, so
    // chmod sets it afterwards.
    if (c.kind != Kind::kMissing) chmod(path.c_str(), c.mode);
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", path);
    const InstancePlaces places = FindInstancePlaces("/settings");
    EXPECT_EQ(places.folder.empty(), !c.usable) << c.name;
    EXPECT_EQ(places.problem.empty(), c.usable) << c.name << ": " << places.problem;
    if (!c.usable) {
      EXPECT_NE(places.problem.find(path), std::string::npos) << places.problem;
    }
  }
}

TEST(InstancePlaces, TheSocketPathFitsAUnixSocketAddress) {
  ScopedEnv runtimeDir("XDG_RUNTIME_DIR", PrivateFolder("runtime"));
  const InstancePlaces places = FindInstancePlaces(std::string(200, 'x'));
  // Strictly less, which leaves a byte of sun_path for the closing zero.
  EXPECT_LT(places.socketPath.size(), sizeof(sockaddr_un{}.sun_path));
  EXPECT_EQ(places.socketPath.size(),
            FindInstancePlaces("/short").socketPath.size());  // a digest, not the path
}

}  // namespace
}  // namespace quillbay
