// The readers of a PDS's answers: whatever the bytes, a reader gives nothing
// or a result whose every field has the form it promises; the same bytes
// read twice give the same result; the grapheme functions agree with each
// other on any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "answer_checks.h"
#include "fuzz_check.h"
#include "networks/bluesky/pds_answers.h"
#include "networks/bluesky/record_key.h"
#include "publishing/graphemes.h"

namespace {

using namespace quillbay;
using fuzz::Check;
using fuzz::IsPrintable;
using fuzz::IsShownReason;

bool TokenLike(std::string_view text) {
  if (text.empty() || text.size() > kMaxTokenBytes) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
          c == '_' || c == '.'))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);

  if (const auto session = ReadSession(body)) {
    Check(IsDid(session->did), "a session's did has the did form");
    Check(IsHandle(session->handle), "a session's handle is a domain name");
    Check(session->handle.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos,
          "a session's handle is in lower case");
    Check(TokenLike(session->accessJwt) && TokenLike(session->refreshJwt),
          "a session's tokens are bounded base64url and dots");
    const auto again = ReadSession(body);
    Check(again && again->did == session->did && again->accessJwt == session->accessJwt,
          "a session reads the same twice");
  }
  if (const auto ref = ReadRecordRef(body)) {
    Check(ref->uri.rfind("at://", 0) == 0 && ref->uri.size() <= 1024 && IsPrintable(ref->uri),
          "a record's address is a bounded at:// address");
    Check(ref->uri.find_first_of(" \"<>\\") == std::string::npos, "no blanks or quotes in it");
    Check(ref->cid.size() <= 256, "a record's CID is bounded");
  }
  if (const auto blob = ReadUploadedBlob(body)) {
    Check(!blob->link.empty() && blob->link.size() <= 256 && IsPrintable(blob->link),
          "a blob's CID is bounded");
    Check(blob->mimeType.find('/') != std::string::npos && IsPrintable(blob->mimeType),
          "a blob's type is a MIME type");
  }
  if (const auto error = ReadError(body)) {
    Check(!error->error.empty() && error->error.size() <= 100 && IsPrintable(error->error),
          "an error's name is bounded and printable");
    Check(IsShownReason(error->message), "an error's message is fit for display");
  }

  // Any bytes as text: ShownText's bounds, and the grapheme functions.
  const std::string shown = ShownText(body, 64);
  Check(shown.size() <= 64 && IsPrintable(shown), "shown text is bounded and printable");
  const std::size_t graphemes = GraphemeCount(body);
  Check(graphemes <= body.size(), "no more graphemes than bytes");
  Check(graphemes > 0 || body.empty(), "a text that is not empty has a grapheme");
  const std::size_t half = graphemes / 2;
  const std::string first = FirstGraphemes(body, half);
  Check(body.substr(0, first.size()) == first, "the first graphemes are a prefix");
  Check(GraphemeCount(first) == half, "the prefix holds exactly that many graphemes");
  Check(FirstGraphemes(body, graphemes).size() == body.size(), "all graphemes are the text");

  if (size >= 10) {
    std::uint64_t micros = 0;
    for (std::size_t i = 0; i < 8; ++i) micros = (micros << 8) | data[i];
    const std::string key = RecordKeyOf(micros, data[8] | (data[9] << 8));
    Check(IsRecordKey(key), "every made key is a record key");
  }
  return 0;
}
