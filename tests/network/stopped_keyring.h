#pragma once
// The test's own keyring daemon (tests/pds/with_keyring.sh gives its id)
// stopped with SIGSTOP, as a keyring that does not answer: continued when
// the object goes, whatever the test did, and by with_keyring.sh's end
// should the test program end first.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace quillbay::test {

// The daemon's id, 0 when the test runs without one.
inline pid_t KeyringDaemon() {
  const char* id = std::getenv("QB_KEYRING_DAEMON_PID");
  return id && *id ? static_cast<pid_t>(std::stol(id)) : 0;
}

// The process's state letter in /proc (T: stopped).
inline char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), {});
  const auto end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

// Stops the daemon; false, with the test failed, when it could not.
inline bool StopKeyringDaemon() {
  const pid_t pid = KeyringDaemon();
  if (!pid) {
    ADD_FAILURE() << "no keyring daemon of the test's own: run through with_keyring.sh";
    return false;
  }
  if (kill(pid, SIGSTOP) != 0) {
    ADD_FAILURE() << "cannot stop the keyring daemon " << pid;
    return false;
  }
  // The signal takes hold on the daemon's way back from the kernel.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ProcessState(pid) != 'T' && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ProcessState(pid), 'T') << "the keyring daemon did not stop";
  return ProcessState(pid) == 'T';
}

// Stopped for the life of the object.
class StoppedKeyring {
 public:
  StoppedKeyring() : stopped_(StopKeyringDaemon()) {}
  ~StoppedKeyring() {
    if (stopped_) kill(KeyringDaemon(), SIGCONT);
  }
  StoppedKeyring(const StoppedKeyring&) = delete;
  StoppedKeyring& operator=(const StoppedKeyring&) = delete;

 private:
  bool stopped_;
};

}  // namespace quillbay::test
