// The readers of a PDS's answers take only well-formed fields of the
// lexicon's shape and refuse the rest whole.
#include "networks/bluesky/pds_answers.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

constexpr const char* kSession =
    R"({"did":"did:plc:abc123","handle":"Alice.Test","accessJwt":"aa.bb.cc","refreshJwt":"dd.ee.ff","active":true})";

TEST(PdsAnswers, ReadsASession) {
  const auto session = ReadSession(kSession);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->did, "did:plc:abc123");
  EXPECT_EQ(session->handle, "alice.test");
  EXPECT_EQ(session->accessJwt, "aa.bb.cc");
  EXPECT_EQ(session->refreshJwt, "dd.ee.ff");
}

TEST(PdsAnswers, RefusesSessionsOfAnotherShape) {
  struct Case {
    const char* what;
    std::string body;
  };
  const Case cases[] = {
      {"not JSON", "<html>502</html>"},
      {"an array", "[1]"},
      {"no refresh token", R"({"did":"did:plc:a","handle":"a.test","accessJwt":"x"})"},
      {"a number for a token",
       R"({"did":"did:plc:a","handle":"a.test","accessJwt":1,"refreshJwt":"y"})"},
      {"a token with a line break",
       "{\"did\":\"did:plc:a\",\"handle\":\"a.test\",\"accessJwt\":\"x\\ny\",\"refreshJwt\":"
       "\"y\"}"},
      {"no did: prefix", R"({"did":"plc:a","handle":"a.test","accessJwt":"x","refreshJwt":"y"})"},
      {"a handle with a slash",
       R"({"did":"did:plc:a","handle":"a/../b.test","accessJwt":"x","refreshJwt":"y"})"},
      {"a handle without a dot",
       R"({"did":"did:plc:a","handle":"alice","accessJwt":"x","refreshJwt":"y"})"},
      {"a token beyond the bound", R"({"did":"did:plc:a","handle":"a.test","accessJwt":")" +
                                       std::string(20000, 'a') + R"(","refreshJwt":"y"})"},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadSession(c.body)) << c.what;
}

TEST(PdsAnswers, ReadsRecordReferencesAndBlobs) {
  const auto ref = ReadRecordRef(
      R"({"uri":"at://did:plc:abc/app.bsky.feed.post/3jzfcijpj2z2a","cid":"bafyreiabc","commit":{}})");
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->uri, "at://did:plc:abc/app.bsky.feed.post/3jzfcijpj2z2a");
  EXPECT_EQ(ref->cid, "bafyreiabc");
  EXPECT_FALSE(ReadRecordRef(R"({"uri":"https://evil.example/x"})"));
  EXPECT_FALSE(ReadRecordRef(R"({"uri":"at://did:plc:abc/x","cid":"<b>"})"));
  EXPECT_FALSE(ReadRecordRef(R"({"cid":"bafy"})"));

  const auto blob = ReadUploadedBlob(
      R"({"blob":{"$type":"blob","ref":{"$link":"bafkreixyz"},"mimeType":"image/jpeg","size":4321}})");
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->link, "bafkreixyz");
  EXPECT_EQ(blob->mimeType, "image/jpeg");
  EXPECT_EQ(blob->size, 4321u);
  for (const char* bad :
       {R"({"blob":{"ref":{"$link":"bafk"},"mimeType":"image/jpeg","size":-1}})",
        R"({"blob":{"ref":{"$link":"bafk"},"mimeType":"image/jpeg","size":1.5}})",
        R"({"blob":{"ref":"bafk","mimeType":"image/jpeg","size":1}})",
        R"({"blob":{"ref":{"$link":"bafk"},"mimeType":"jpeg","size":1}})",
        R"({"blob":{"ref":{"$link":"ba fk"},"mimeType":"image/jpeg","size":1}})", "{}"})
    EXPECT_FALSE(ReadUploadedBlob(bad)) << bad;
}

TEST(PdsAnswers, ReadsErrorsWithAMessageFitForDisplay) {
  const auto error = ReadError(
      R"j({"error":"InvalidRequest","message":"grapheme too big\n\u0007(maximum 300, got 301)"})j");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->error, "InvalidRequest");
  EXPECT_EQ(error->message, "grapheme too big (maximum 300, got 301)");
  EXPECT_FALSE(ReadError(R"({"error":"Bad Name"})"));
  EXPECT_FALSE(ReadError(R"({"message":"x"})"));
  const auto longOne = ReadError(R"({"error":"X","message":")" + std::string(1000, 'z') + "я\"}");
  ASSERT_TRUE(longOne);
  EXPECT_LE(longOne->message.size(), kMaxShownReason);
  EXPECT_EQ(longOne->message.substr(longOne->message.size() - 3), "…");
  EXPECT_EQ(ShownText(std::string("a\xFF"
                                  "b")),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace quillbay
