#pragma once
// What the tests against the local Mastodon and Telegram servers share: the
// server's scripted answers read as JSON, and a look through the program's
// folders for a secret that must not be there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "support/fixture_server.h"
#include "support/test_environment.h"

namespace quillbay::test {

inline nlohmann::json ControlJson(const FixtureServer& server, const std::string& path) {
  const nlohmann::json parsed = nlohmann::json::parse(server.Control(path), nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << path;
  return parsed;
}

// Files under the test's home (the program's settings, data and cache
// folders) that hold `secret`.
inline std::vector<std::string> FilesHolding(const std::string& secret) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TestHome())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.find(secret) != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

}  // namespace quillbay::test
