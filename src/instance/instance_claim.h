#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace quillbay {

// The claim of one settings folder by one running program: a lock file held
// with flock for the life of the program. A start opens the file (making it
// when missing) and locks it in one step of the system, so two starts in the
// same moment cannot both win; a start that loses never removes the file. A
// lock whose program was killed ends with that process, so a file left
// behind is taken over by the next start.
class InstanceLock {
 public:
  enum class Outcome {
    kClaimed,  // this process holds the folder now
    kHeld,     // another program holds it
    kFailed,   // the file cannot be opened or locked (`problem` says why)
  };

  static Outcome Claim(const std::string& path, std::unique_ptr<InstanceLock>& claimed,
                       std::string& problem);

  // Removes the file while still holding it, then lets it go: a start that
  // opened the file just before sees, once it gets the lock, that the path no
  // longer leads to the file it locked, and tries again.
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

 private:
  InstanceLock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_;
};

// What came of asking the running program to take a start over.
enum class HandOverAnswer {
  kTaken,        // it raised its window
  kRefused,      // it answered, but does not take the start (it is closing)
  kUnreachable,  // nobody listens at the socket (yet, or any more)
  kNoAnswer,     // someone holds the socket but did not answer in time
};

// Sends `token` (the launcher's activation token, "" when none) to the
// program listening at `socketPath` and waits for its answer until
// `deadline` at the latest: every step of the exchange is bounded, so a
// program that is stopped or hangs cannot hold the caller.
HandOverAnswer HandOver(const std::string& socketPath, const std::string& token,
                        std::chrono::steady_clock::time_point deadline);

// The running program's end of the hand-over: a local socket that later
// starts connect to.
class HandOverListener {
 public:
  // Answers whether the program took the start with this token.
  using Decide = std::function<bool(const std::string& token)>;

  // Listens at `socketPath`, replacing a socket left there by a program that
  // ended badly (only the holder of the folder's lock may call this). Null,
  // with `problem` set, when the socket cannot be made.
  static std::unique_ptr<HandOverListener> Listen(const std::string& socketPath,
                                                  std::string& problem);
  ~HandOverListener();  // closes and removes the socket
  HandOverListener(const HandOverListener&) = delete;
  HandOverListener& operator=(const HandOverListener&) = delete;

  // Becomes readable when a start has connected.
  int Fd() const { return fd_; }

  // Answers every start waiting to be accepted. A start writes its request
  // as soon as it has connected; one that has not within a short time is
  // dropped, so a stuck start cannot hold the program either.
  void AnswerWaitingStarts(const Decide& decide);

 private:
  HandOverListener(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_;
};

}  // namespace quillbay
