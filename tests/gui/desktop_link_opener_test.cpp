/*
 * Opens addresses and a folder through the desktop and checks what the started program receives.
 * The fixture registers a small shell script as the default handler, and each start of it leaves a
 * record in the fixture's temporary folder. The tests open one target, then wait for its record
 * and compare the argument and environment with what they expect. Records are taken one at a time,
 * so each open must be followed by its own wait before the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "app/desktop_link_opener_ui.h"
#include "browser/engine_settings_ui.h"
#include "support/gui_support.h"
#include "support/test_environment.h"
#include "support/test_files.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;

// The desktop's program for web and mail addresses and for folders is a
// script of the test's, made the default in the user's own lists. Each
// start writes its argument and its environment to a file of its own.
class DesktopLinkOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempDir("desktop-handler");
    const std::string script = folder_ + "/handler";
    // The process number in the name keeps starts apart. The record is written under a ".part"
    // name and renamed when complete, so a reader polling the folder never meets half of one. The
    // environment is separated by NUL bytes because a value may itself contain line breaks.
    WriteBytes(
        script,
        "#!/bin/sh\n"
        "out=\"" +
            folder_ +
            "/start-$$\"\n"
            "{ printf '%s\\n' \"$1\"; env -0; } > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    chmod(script.c_str(), 0755);
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(dataHome && configHome) << "the test's home is not set up";
    fs::create_directories(std::string(dataHome) + "/applications");
    WriteBytes(std::string(dataHome) + "/applications/quillbay-test-handler.desktop",
               "[Desktop Entry]\nType=Application\nName=Handler\nExec=" + script +
                   " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;"
                   "x-scheme-handler/mailto;inode/directory;\n");
    WriteBytes(std::string(configHome) + "/mimeapps.list",
               "[Default Applications]\n"
               "x-scheme-handler/http=quillbay-test-handler.desktop\n"
               "x-scheme-handler/https=quillbay-test-handler.desktop\n"
               "x-scheme-handler/mailto=quillbay-test-handler.desktop\n"
               "inode/directory=quillbay-test-handler.desktop\n");
  }
  void TearDown() override { fs::remove_all(folder_); }

  struct Start {
    std::string argument;
    std::map<std::string, std::string> environment;
  };

  // The next start of the handler, once it has written its file.
  Start NextStart() {
    fs::path written;
    // The folder also holds the script and a test's own directory, so only names beginning with
    // "start-" count: "start-41" is taken, "start-41.part" is still being written.
    EXPECT_TRUE(PumpUntil([&] {
      for (const auto& entry : fs::directory_iterator(folder_))
        if (entry.path().filename().string().rfind("start-", 0) == 0 &&
            entry.path().extension() != ".part")
          written = entry.path();
      return !written.empty();
    })) << "the handler never started";
    Start start;
    // After a timeout the failure is already recorded, and the empty result makes the caller's
    // comparisons fail too instead of reading a file that is not there.
    if (written.empty()) return start;
    std::istringstream in(ReadBytes(written.string()));
    std::getline(in, start.argument);
    // Only the first equals sign divides name from value: "A=b=c" gives "A" the value "b=c".
    for (std::string pair; std::getline(in, pair, '\0');)
      if (const auto equals = pair.find('='); equals != std::string::npos)
        start.environment[pair.substr(0, equals)] = pair.substr(equals + 1);
    // A record left behind would be found again by the next call and taken for a new start.
    fs::remove(written);
    return start;
  }

  std::string folder_;
};

TEST_F(DesktopLinkOpenerTest, TheDesktopsProgramGetsTheAddressAndTheUsersEnvironment) {
  DesktopLinkOpener opener;
  const std::string blankFolder = folder_ + "/a folder with blanks";
  fs::create_directories(blankFolder);
  struct Case {
    std::string what;
    std::function<void()> open;
    std::string expected;
  };
  const Case cases[] = {
      {"a web address", [&] { EXPECT_TRUE(opener.Open("https://example.org/post?a=1&b=2")); },
       "https://example.org/post?a=1&b=2"},
      {"a mail address", [&] { EXPECT_TRUE(opener.Open("mailto:author@example.org")); },
       "mailto:author@example.org"},
      // One argument, blanks and all.
      {"a folder whose path has blanks", [&] { OpenFolderOnDesktop(blankFolder); }, blankFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.open();
    Start start = NextStart();
    EXPECT_EQ(start.argument, c.expected);
    // The rest of the program's environment goes along.
    EXPECT_EQ(start.environment["HOME"], std::getenv("HOME"));
    // Each name must be set in this process first, or its absence from the handler's environment
    // would prove nothing.
    for (const std::string& name : EngineEnvironmentNames()) {
      ASSERT_NE(std::getenv(name.c_str()), nullptr) << name << " is not the program's";
      EXPECT_EQ(start.environment.count(name), 0u) << name << " went to the desktop's program";
    }
  }
}

// The scheme is in none of the lists the fixture writes, so no handler is found for it.
TEST_F(DesktopLinkOpenerTest, AnAddressNoProgramTakesIsNotOpened) {
  DesktopLinkOpener opener;
  EXPECT_FALSE(opener.Open("quillbay-test-nothing:takes-this"));
}

}  // namespace
}  // namespace quillbay::test
