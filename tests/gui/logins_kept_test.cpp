#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "browser/web_context_ui.h"
#include "support/main_window_fixture.h"
#include "support/test_files.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

// The main window started, closed and started again with one data folder:
// the engine's context (its network process and its stores) goes with the
// first run and a new one comes for the second, as at a restart.
class LoginsKeptTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    dataHome_ = MakeTempDir("data-home");
    cacheHome_ = MakeTempDir("cache-home");
    setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    setenv("XDG_CACHE_HOME", cacheHome_.c_str(), 1);
    cookieSites_ =
        std::make_unique<FixtureServer>("service_sites.py", std::vector<std::string>{"--cookies"});
    CloseProgramWebContext();
  }
  void TearDown() override {
    CloseRun();
    MainWindowFixture::TearDown();
    setenv("XDG_DATA_HOME", (TestHome() + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (TestHome() + "/.cache").c_str(), 1);
  }

  // One run of the window: start, open the memori page, wait for its request.
  void Run() {
    WebKitBrowserHost::UseHttpProxyForAllViews(cookieSites_->BaseUrl());
    Start();
    ASSERT_TRUE(WaitForPageText("Анна, здравствуйте"));
    cookieSites_->Control("/_control/reset");
    Click(window_->ServiceButton("memori"));
    ASSERT_TRUE(PumpUntil([&] {
      return cookieSites_->Control("/_control/requests").find("memori.ru") != std::string::npos &&
             !window_->Browser().IsLoading();
    })) << "the memori page was not asked for";
  }

  // A clean close: the window goes, then the engine's context with its stores.
  void CloseRun() {
    if (!window_) return;
    WatchForDestruction();
    window_->Close();
    ASSERT_TRUE(PumpUntil([&] { return windowDestroyed_; }));
    window_ = nullptr;
    CloseProgramWebContext();
  }

  std::string dataHome_, cacheHome_;
  std::unique_ptr<FixtureServer> cookieSites_;
};

TEST_F(LoginsKeptTest, APersistentCookieOutlivesARestartAndASessionCookieDoesNot) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Run();
  EXPECT_NE(cookieSites_->Control("/_control/requests").find("\"cookie\": \"\""), std::string::npos)
      << "the first run already sent cookies";
  // The engine writes a cookie to its store as it arrives.
  const std::string store = dataHome_ + "/Quillbay/cookies.sqlite";
  ASSERT_TRUE(PumpUntil([&] {
    std::ifstream in(store, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {}).find("kept") != std::string::npos;
  })) << "no persistent cookie in "
      << store;
  CloseRun();

  Run();
  const std::string requests = cookieSites_->Control("/_control/requests");
  EXPECT_NE(requests.find("\"cookie\": \"login=kept\""), std::string::npos) << requests;
  EXPECT_EQ(requests.find("visit=session"), std::string::npos) << requests;

  // Website data and cache in the user's folders, private to the user.
  for (const std::string& folder : {dataHome_ + "/Quillbay", cacheHome_ + "/Quillbay"}) {
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(LoginsKeptTest, AStoreThatCannotBeOpenedKeepsCookiesInMemoryAndSaysSoOnce) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  const std::string store = dataHome_ + "/Quillbay/cookies.sqlite";
  ASSERT_EQ(mkdir((dataHome_ + "/Quillbay").c_str(), 0700), 0);
  std::ofstream(store) << "damaged: no database";

  // Standard error of this run, into a file.
  const std::string errFile = MakeTempDir("stderr") + "/stderr.txt";
  fflush(stderr);
  const int savedErr = dup(STDERR_FILENO);
  const int errFd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(errFd, 0);
  dup2(errFd, STDERR_FILENO);
  close(errFd);
  Run();
  // Within the run the cookies work: the next request carries both.
  cookieSites_->Control("/_control/reset");
  Click(window_->ServiceButton("memori"));
  const bool sentAgain = PumpUntil([&] {
    return cookieSites_->Control("/_control/requests").find("memori.ru") != std::string::npos;
  });
  CloseRun();
  fflush(stderr);
  dup2(savedErr, STDERR_FILENO);
  close(savedErr);

  ASSERT_TRUE(sentAgain);
  const std::string requests = cookieSites_->Control("/_control/requests");
  EXPECT_NE(requests.find("login=kept"), std::string::npos) << requests;
  EXPECT_NE(requests.find("visit=session"), std::string::npos) << requests;
  std::ifstream errIn(errFile);
  int notices = 0;
  for (std::string line; std::getline(errIn, line);)
    if (line.find("cookies are kept in memory") != std::string::npos) {
      ++notices;
      EXPECT_NE(line.find("not an SQLite database"), std::string::npos) << line;
    }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(ReadBytes(store), "damaged: no database");
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace quillbay::test
