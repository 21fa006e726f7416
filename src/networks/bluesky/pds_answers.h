#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "networks/bluesky/bluesky_post.h"
#include "publishing/answer_fields.h"

// Readers of a PDS's answers. Every answer is untrusted: each reader takes
// the fields it needs, checks their type and form, and gives nullopt for
// anything else, never a half-read result. A text field kept for display is
// cut to a bounded length with control characters dropped.
namespace quillbay {

inline constexpr std::size_t kMaxTokenBytes = 16 * 1024;

// com.atproto.server.createSession and refreshSession.
struct PdsSession {
  std::string did;     // "did:<method>:<id>"
  std::string handle;  // a domain name, in lower case
  std::string accessJwt;
  std::string refreshJwt;
};
std::optional<PdsSession> ReadSession(std::string_view body);

// com.atproto.repo.createRecord and getRecord: the record's at:// address
// and, when given, its CID.
struct PdsRecordRef {
  std::string uri;
  std::string cid;
};
std::optional<PdsRecordRef> ReadRecordRef(std::string_view body);

// com.atproto.repo.uploadBlob.
std::optional<BlobReference> ReadUploadedBlob(std::string_view body);

// An XRPC error answer: {"error": "Name", "message": "..."}. The name is
// letters and digits only; the message is for display.
struct PdsError {
  std::string error;
  std::string message;
};
std::optional<PdsError> ReadError(std::string_view body);

// The checks the readers apply, for the callers' own use.
bool IsDid(std::string_view text);
bool IsHandle(std::string_view text);

}  // namespace quillbay
