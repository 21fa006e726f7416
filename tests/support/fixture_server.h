#pragma once
#include <string>
#include <vector>

namespace quillbay::test {

// A Python fixture server from tests/fixtures, started on 127.0.0.1 with a
// free port. The script prints "PORT <n>" on its first line once it listens.
// Ended (and waited for) when the object goes.
class FixtureServer {
 public:
  explicit FixtureServer(const std::string& script, const std::vector<std::string>& args = {});
  ~FixtureServer();
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;

  int port() const { return port_; }
  std::string BaseUrl() const;  // "http://127.0.0.1:<port>"

  // Plain HTTP GET against the server's control paths (for example
  // "/_control/requests"), with a short time limit. Returns the body.
  std::string Control(const std::string& pathAndQuery) const;

 private:
  int pid_ = -1;
  int port_ = 0;
};

std::string FixturePath(const std::string& name);

}  // namespace quillbay::test
