#include "support/test_environment.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillbay::test {
namespace {
std::string g_home;

// The processes started by this one that still run. The browser engine's
// helper processes keep writing into the home (cache, cookie store) until
// they end, and would make its folders again after a removal.
std::vector<pid_t> ChildProcesses() {
  const std::string parent = "PPid:\t" + std::to_string(::getpid());
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line == parent) children.push_back(std::atoi(entry.path().filename().c_str()));
  }
  return children;
}

bool WaitForNoChildren(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!ChildProcesses().empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}
}  // namespace

void IsolateUserFolders() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillbay-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary home");
  g_home = pattern;
  namespace fs = std::filesystem;
  for (const char* sub : {".config", ".cache", ".local/share", "runtime"})
    fs::create_directories(fs::path(g_home) / sub);
  fs::permissions(fs::path(g_home) / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  setenv("HOME", g_home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_home + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (g_home + "/.cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (g_home + "/.local/share").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (g_home + "/runtime").c_str(), 1);
  // Keep the fixture servers and the browser off any proxy of the machine.
  for (const char* var : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                          "ALL_PROXY", "no_proxy", "NO_PROXY"})
    unsetenv(var);
  // No accessibility bus: it would outlive the test run. Only the test that
  // reads the accessible tree asks for one, inside a session of its own.
  if (!std::getenv("QB_TEST_ACCESSIBILITY_BUS")) setenv("NO_AT_BRIDGE", "1", 1);
}

void RemoveUserFolders() {
  if (g_home.empty()) return;
  // A web process that never had a page to show outlives its engine by many
  // seconds; once the engine is gone, nothing is lost by ending it.
  if (!WaitForNoChildren(std::chrono::seconds(2))) {
    for (const pid_t child : ChildProcesses()) ::kill(child, SIGTERM);
    WaitForNoChildren(std::chrono::seconds(5));
  }
  std::error_code ignored;
  std::filesystem::remove_all(g_home, ignored);
  g_home.clear();
}

const std::string& TestHome() { return g_home; }

std::string MakeTempDir(const std::string& hint) {
  std::string pattern = g_home + "/" + hint + "-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
  return pattern;
}

}  // namespace quillbay::test
