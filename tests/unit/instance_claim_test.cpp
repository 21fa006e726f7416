// The claim of a settings folder (the lock file) and the hand-over of a later
// start to the running program over the local socket.
#include "instance/instance_claim.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_environment.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string PrivateFolder(const std::string& hint) {
  const std::string folder = test::MakeTempDir(hint);
  chmod(folder.c_str(), 0700);
  return folder;
}

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A process that claims the folder and holds it until told to end; it ends
// without letting go, as a killed program does.
class OtherProgram {
 public:
  explicit OtherProgram(const std::string& lockPath) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);
      close(fromChild[0]);
      std::unique_ptr<InstanceLock> lock;
      std::string problem;
      const char held =
          InstanceLock::Claim(lockPath, lock, problem) == InstanceLock::Outcome::kClaimed ? 'y'
                                                                                          : 'n';
      (void)!write(fromChild[1], &held, 1);
      char end;
      (void)!read(toChild[0], &end, 1);
      _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    toChild_ = toChild[1];
    char held = 0;
    claimed_ = read(fromChild[0], &held, 1) == 1 && held == 'y';
    close(fromChild[0]);
  }
  ~OtherProgram() { End(); }
  bool Claimed() const { return claimed_; }
  void End() {
    if (pid_ <= 0) return;
    close(toChild_);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int toChild_ = -1;
  bool claimed_ = false;
};

TEST(InstanceClaim, TheFolderIsHeldWhileItsProgramLivesAndTakenOverAfter) {
  const std::string lockPath = PrivateFolder("claim") + "/program.lock";
  OtherProgram other(lockPath);
  ASSERT_TRUE(other.Claimed());
  const ino_t held = InodeOf(lockPath);
  ASSERT_NE(held, 0u);

  std::unique_ptr<InstanceLock> lock;
  std::string problem;
  EXPECT_EQ(InstanceLock::Claim(lockPath, lock, problem), InstanceLock::Outcome::kHeld);
  EXPECT_FALSE(lock);
  // The start that lost leaves the live lock file alone.
  EXPECT_EQ(InodeOf(lockPath), held);

  // Ended without letting go (killed): the file stays, the lock went with it.
  other.End();
  ASSERT_TRUE(fs::exists(lockPath));
  EXPECT_EQ(InstanceLock::Claim(lockPath, lock, problem), InstanceLock::Outcome::kClaimed)
      << problem;
  ASSERT_TRUE(lock);
  OtherProgram later(lockPath);
  EXPECT_FALSE(later.Claimed());
  later.End();
  // A program that ends well takes its file with it.
  lock.reset();
  EXPECT_FALSE(fs::exists(lockPath));
}

TEST(InstanceClaim, AFileThatCannotBeALockIsSaid) {
  const std::string folder = PrivateFolder("claim-folder");
  ASSERT_EQ(mkdir((folder + "/program.lock").c_str(), 0700), 0);
  std::unique_ptr<InstanceLock> lock;
  std::string problem;
  EXPECT_EQ(InstanceLock::Claim(folder + "/program.lock", lock, problem),
            InstanceLock::Outcome::kFailed);
  EXPECT_NE(problem.find(folder + "/program.lock"), std::string::npos) << problem;
}

// Starts that claim, hold a moment and let go, all at once and over and over
// (a double click on the launcher, many times): never two hold the folder
// together, also while the holder removes its file on the way out.
TEST(InstanceClaim, StartsAtTheSameMomentNeverHoldTheFolderTogether) {
  const std::string lockPath = PrivateFolder("claim-race") + "/program.lock";
  constexpr int kStarts = 4;
  constexpr int kRounds = 3000;
  std::atomic<int> holders{0}, mostHolders{0}, claims{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> starts;
  for (int s = 0; s < kStarts; ++s) {
    starts.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        std::unique_ptr<InstanceLock> lock;
        std::string problem;
        const auto outcome = InstanceLock::Claim(lockPath, lock, problem);
        if (outcome == InstanceLock::Outcome::kFailed) failed = true;
        if (outcome != InstanceLock::Outcome::kClaimed) continue;
        ++claims;
        const int now = ++holders;
        int most = mostHolders;
        while (now > most && !mostHolders.compare_exchange_weak(most, now)) {
        }
        std::this_thread::yield();
        --holders;
      }
    });
  }
  for (std::thread& start : starts) start.join();
  EXPECT_FALSE(failed);
  EXPECT_GT(claims, 0);
  EXPECT_EQ(mostHolders, 1);
}

// The running program's side of the exchange, served on a thread of the test
// as the event loop would: each time a start connects.
class Listening {
 public:
  Listening(const std::string& socketPath, bool takes) {
    std::string problem;
    listener_ = HandOverListener::Listen(socketPath, problem);
    EXPECT_TRUE(listener_) << problem;
    if (!listener_) return;
    server_ = std::thread([this, takes] {
      while (!stop_) {
        pollfd watched{listener_->Fd(), POLLIN, 0};
        if (poll(&watched, 1, 20) <= 0) continue;
        listener_->AnswerWaitingStarts([&](const std::string& token) {
          tokens_.push_back(token);
          return takes;
        });
      }
    });
  }
  ~Listening() {
    stop_ = true;
    if (server_.joinable()) server_.join();
  }
  // Read after the exchange: the server thread wrote them before answering.
  const std::vector<std::string>& Tokens() const { return tokens_; }

 private:
  std::unique_ptr<HandOverListener> listener_;
  std::thread server_;
  std::atomic<bool> stop_{false};
  std::vector<std::string> tokens_;
};

// The hand-over, run on a thread left behind if it blocks, so that a hang
// fails the test instead of holding it.
std::optional<HandOverAnswer> HandOverWithin(const std::string& socketPath,
                                             const std::string& token,
                                             std::chrono::milliseconds limit) {
  auto answer = std::make_shared<std::promise<HandOverAnswer>>();
  auto future = answer->get_future();
  const auto deadline = Clock::now() + limit;
  std::thread([=] { answer->set_value(HandOver(socketPath, token, deadline)); }).detach();
  if (future.wait_for(limit + std::chrono::seconds(20)) != std::future_status::ready)
    return std::nullopt;
  return future.get();
}

TEST(InstanceClaim, AStartIsHandedOverOrToldWhyNot) {
  const std::string folder = PrivateFolder("hand-over");
  const std::string socketPath = folder + "/program.socket";
  {
    Listening taking(socketPath, true);
    EXPECT_EQ(HandOverWithin(socketPath, "launcher-token_TIME42", std::chrono::seconds(5)),
              HandOverAnswer::kTaken);
    EXPECT_EQ(HandOverWithin(socketPath, "", std::chrono::seconds(5)), HandOverAnswer::kTaken);
  }
  // The listener took its socket with it.
  EXPECT_FALSE(fs::exists(socketPath));
  EXPECT_EQ(HandOverWithin(socketPath, "t", std::chrono::seconds(5)), HandOverAnswer::kUnreachable);
  {
    Listening closing(socketPath, false);
    EXPECT_EQ(HandOverWithin(socketPath, "t", std::chrono::seconds(5)), HandOverAnswer::kRefused);
  }
  // A socket left behind by a program that was killed: nobody listens.
  {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
  EXPECT_EQ(HandOverWithin(socketPath, "t", std::chrono::seconds(5)), HandOverAnswer::kUnreachable);
  // The next program replaces that socket.
  Listening next(socketPath, true);
  EXPECT_EQ(HandOverWithin(socketPath, "again", std::chrono::seconds(5)), HandOverAnswer::kTaken);
}

TEST(InstanceClaim, TheTokensReachTheRunningProgramWhole) {
  const std::string socketPath = PrivateFolder("tokens") + "/program.socket";
  Listening taking(socketPath, true);
  const std::string tokens[] = {"", "x11-startup_TIME123456", std::string(3000, 'w'),
                                "line\nbreak"};
  for (const std::string& token : tokens)
    ASSERT_EQ(HandOverWithin(socketPath, token, std::chrono::seconds(5)), HandOverAnswer::kTaken);
  EXPECT_EQ(taking.Tokens(), (std::vector<std::string>{"", "x11-startup_TIME123456",
                                                       std::string(3000, 'w'), "linebreak"}));
}

// A program that holds the socket but does not serve it (stopped with
// SIGSTOP, or busy): the start gives up at its deadline with no answer.
TEST(InstanceClaim, AProgramThatDoesNotAnswerHoldsAStartOnlyUntilItsDeadline) {
  const std::string socketPath = PrivateFolder("stopped") + "/program.socket";
  std::string problem;
  const auto silent = HandOverListener::Listen(socketPath, problem);
  ASSERT_TRUE(silent) << problem;
  // More starts than the socket queues: the later ones find the queue full.
  for (int start = 0; start < 20; ++start) {
    EXPECT_EQ(HandOverWithin(socketPath, "t", std::chrono::milliseconds(200)),
              HandOverAnswer::kNoAnswer)
        << "start " << start;
  }
}

// A start that connects and says nothing does not hold the running program:
// it is dropped, and the next start is answered.
TEST(InstanceClaim, AStartThatSaysNothingIsDropped) {
  const std::string socketPath = PrivateFolder("mute") + "/program.socket";
  Listening taking(socketPath, true);
  const int mute = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(connect(mute, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(HandOverWithin(socketPath, "next", std::chrono::seconds(5)), HandOverAnswer::kTaken);
  close(mute);
  EXPECT_EQ(taking.Tokens(), std::vector<std::string>{"next"});
}

}  // namespace
}  // namespace quillbay
