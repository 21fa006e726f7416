// Which server addresses an account may use: https, or plain http on a
// loopback address only.
#include <gtest/gtest.h>

#include "networks/bluesky/bluesky_client.h"

namespace quillbay {
namespace {

TEST(BlueskyServer, TakesHttpsAndLoopbackHttpOnly) {
  struct Case {
    const char* typed;
    std::optional<std::string> server;
  };
  const Case cases[] = {
      {"https://bsky.social", "https://bsky.social"},
      {"HTTPS://Bsky.Social/", "https://bsky.social"},
      {"https://pds.example:8443", "https://pds.example:8443"},
      {"http://127.0.0.1:2583", "http://127.0.0.1:2583"},
      {"http://localhost:2583/", "http://localhost:2583"},
      {"http://[::1]:2583", "http://[::1]:2583"},
      {"http://bsky.social", std::nullopt},
      {"http://127.0.0.1.evil.example", std::nullopt},
      {"http://128.0.0.1", std::nullopt},
      {"http://127.1", std::nullopt},
      {"https://pds.example/xrpc", std::nullopt},
      {"https://user@pds.example", std::nullopt},
      {"https://pds.example?x=1", std::nullopt},
      {"https://pds.example:99999", std::nullopt},
      {"https://", std::nullopt},
      {"ftp://pds.example", std::nullopt},
      {"pds.example", std::nullopt},
      {"https://[fe80::1]", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckedServer(c.typed), c.server) << c.typed;
  EXPECT_EQ(PublishedPostLink("alice.test", "3jzfcijpj2z2a"),
            "https://bsky.app/profile/alice.test/post/3jzfcijpj2z2a");
}

}  // namespace
}  // namespace quillbay
