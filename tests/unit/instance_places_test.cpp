#include "app/instance_places.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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
  EXPECT_LT(places.socketPath.size(), sizeof(sockaddr_un{}.sun_path));
  EXPECT_EQ(places.socketPath.size(),
            FindInstancePlaces("/short").socketPath.size());  // a digest, not the path
}

// A lock held by another process is seen; once that process has ended, or
// when the file is missing, none is.
TEST(InstancePlaces, ALockIsSeenOnlyWhileItsProcessLives) {
  const std::string file = PrivateFolder("locks") + "/program.lock";
  test::WriteBytes(file, "12345");
  EXPECT_FALSE(FileIsLocked(file));
  EXPECT_FALSE(FileIsLocked(file + ".missing"));

  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only its own ends stay open, so that the parent's close ends the read below.
    close(toChild[1]);
    close(fromChild[0]);
    const int fd = open(file.c_str(), O_WRONLY);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char held = fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!write(fromChild[1], &held, 1);
    char end;
    (void)!read(toChild[0], &end, 1);
    _exit(0);
  }
  close(toChild[0]);
  close(fromChild[1]);
  char held = 0;
  ASSERT_EQ(read(fromChild[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');
  EXPECT_TRUE(FileIsLocked(file));
  close(toChild[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(fromChild[0]);
  EXPECT_FALSE(FileIsLocked(file));
}

}  // namespace
}  // namespace quillbay
