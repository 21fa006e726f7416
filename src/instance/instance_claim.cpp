#include "instance/instance_claim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillbay {
namespace {

using Clock = std::chrono::steady_clock;

// The running program's answer when it took the start; a request and an
// answer are one line each.
constexpr char kTaken[] = "taken\n";
constexpr std::size_t kMostRequestBytes = 4096;
// How long the running program waits for an accepted start's request.
constexpr int kRequestWaitMilliseconds = 250;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// Waits until `fd` is ready for `events` or the deadline has passed.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd watched{fd, events, 0};
    const int ready = poll(&watched, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Reads one line (without its end) from a non-blocking socket until the
// deadline; false when the other end closed first, the line is too long or
// the time ran out (`timedOut` then).
bool ReadLine(int fd, Clock::time_point deadline, std::string& line, bool& timedOut) {
  line.clear();
  timedOut = false;
  for (;;) {
    char chunk[512];
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got > 0) {
      line.append(chunk, static_cast<std::size_t>(got));
      if (const auto end = line.find('\n'); end != std::string::npos) {
        line.resize(end);
        return true;
      }
      if (line.size() > kMostRequestBytes) return false;
      continue;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitFor(fd, POLLIN, deadline)) {
      timedOut = true;
      return false;
    }
  }
}

bool WriteAllBefore(int fd, std::string_view bytes, Clock::time_point deadline, bool& timedOut) {
  timedOut = false;
  while (!bytes.empty()) {
    const ssize_t put = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (put >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitFor(fd, POLLOUT, deadline)) {
      timedOut = true;
      return false;
    }
  }
  return true;
}

}  // namespace

InstanceLock::Outcome InstanceLock::Claim(const std::string& path,
                                          std::unique_ptr<InstanceLock>& claimed,
                                          std::string& problem) {
  for (;;) {
    Descriptor file(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.get() < 0) {
      problem = path + ": " + std::strerror(errno);
      return Outcome::kFailed;
    }
    if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return Outcome::kHeld;
      problem = path + ": cannot be locked: " + std::strerror(errno);
      return Outcome::kFailed;
    }
    // The program that held the file may have removed it between our open
    // and our lock, and a third start may have made a new one since: the lock
    // counts only while the path still leads to the file that is locked.
    struct stat locked {
    }, named{};
    if (fstat(file.get(), &locked) != 0) {
      problem = path + ": " + std::strerror(errno);
      return Outcome::kFailed;
    }
    if (stat(path.c_str(), &named) != 0 || named.st_ino != locked.st_ino ||
        named.st_dev != locked.st_dev)
      continue;
    // The process id is for people who look at the file; no start reads it.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(file.get(), 0) == 0) (void)!pwrite(file.get(), pid.data(), pid.size(), 0);
    claimed.reset(new InstanceLock(path, file.release()));
    return Outcome::kClaimed;
  }
}

InstanceLock::~InstanceLock() {
  unlink(path_.c_str());
  close(fd_);
}

HandOverAnswer HandOver(const std::string& socketPath, const std::string& token,
                        Clock::time_point deadline) {
  sockaddr_un address;
  if (!SocketAddress(socketPath, address)) return HandOverAnswer::kUnreachable;
  Descriptor connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (connection.get() < 0) return HandOverAnswer::kUnreachable;
  // A program that listens but does not accept (stopped, busy) still lets
  // connections in until its queue is full; then a non-blocking connect
  // says EAGAIN at once instead of waiting.
  if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EAGAIN) return HandOverAnswer::kNoAnswer;
    return HandOverAnswer::kUnreachable;
  }
  std::string request = token;
  request.erase(
      std::remove_if(request.begin(), request.end(), [](char c) { return c == '\n' || c == '\0'; }),
      request.end());
  request += '\n';
  bool timedOut = false;
  if (!WriteAllBefore(connection.get(), request, deadline, timedOut))
    return timedOut ? HandOverAnswer::kNoAnswer : HandOverAnswer::kRefused;
  std::string answer;
  if (!ReadLine(connection.get(), deadline, answer, timedOut))
    return timedOut ? HandOverAnswer::kNoAnswer : HandOverAnswer::kRefused;
  return answer + "\n" == kTaken ? HandOverAnswer::kTaken : HandOverAnswer::kRefused;
}

std::unique_ptr<HandOverListener> HandOverListener::Listen(const std::string& socketPath,
                                                           std::string& problem) {
  sockaddr_un address;
  if (!SocketAddress(socketPath, address)) {
    problem = socketPath + ": the path is too long for a socket";
    return nullptr;
  }
  Descriptor listening(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (listening.get() < 0) {
    problem = std::string("no socket: ") + std::strerror(errno);
    return nullptr;
  }
  unlink(socketPath.c_str());
  if (bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listening.get(), 16) != 0) {
    problem = socketPath + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<HandOverListener>(new HandOverListener(socketPath, listening.release()));
}

HandOverListener::~HandOverListener() {
  unlink(path_.c_str());
  close(fd_);
}

void HandOverListener::AnswerWaitingStarts(const Decide& decide) {
  for (;;) {
    Descriptor start(accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (start.get() < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // none waiting (EAGAIN), or nothing to be done about it here
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(kRequestWaitMilliseconds);
    std::string token;
    bool timedOut = false;
    if (!ReadLine(start.get(), deadline, token, timedOut)) continue;
    if (!decide(token)) continue;
    WriteAllBefore(start.get(), kTaken, deadline, timedOut);
  }
}

}  // namespace quillbay
