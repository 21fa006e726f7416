// The readers of a Mastodon server's answers and of the address it sends
// the view back to: whatever the bytes, a reader gives nothing or a result
// whose every field has the form it promises; the status counter agrees
// with itself on any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer_checks.h"
#include "fuzz_check.h"
#include "networks/bluesky/pds_answers.h"
#include "networks/mastodon/mastodon_answers.h"
#include "networks/mastodon/mastodon_client.h"
#include "networks/mastodon/mastodon_lookup.h"
#include "networks/mastodon/mastodon_scheduled.h"
#include "networks/mastodon/mastodon_sign_in.h"
#include "networks/mastodon/mastodon_status.h"
#include "services/share_address.h"

namespace {

using namespace quillbay;
using fuzz::Check;
using fuzz::IsPrintable;
using fuzz::IsShownReason;

bool PageAddress(std::string_view text) {
  return IsWebAddress(text) && text.size() <= 2048 &&
         text.find_first_of(" \"<>\\") == std::string_view::npos && IsPrintable(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);

  if (const auto app = ReadMastodonApp(body))
    Check(IsOAuthValue(app->clientId) && IsOAuthValue(app->clientSecret),
          "an application's id and secret are bounded printable values");
  if (const auto token = ReadMastodonToken(body))
    Check(IsOAuthValue(*token), "a token is a bounded printable value");
  if (const auto account = ReadMastodonAccount(body)) {
    Check(!account->username.empty() && account->username.size() <= 100 &&
              account->username.find_first_of("@/ .:") == std::string::npos,
          "a username is letters, digits and _");
    Check(account->displayName.size() <= 200 && IsPrintable(account->displayName),
          "a display name is fit for display");
    Check(account->url.empty() || PageAddress(account->url), "a profile is a web address");
  }
  if (const auto limits = ReadMastodonLimits(body))
    Check(limits->maxCharacters >= 1 && limits->maxCharacters <= 1000000 &&
              limits->charactersPerUrl <= 10000,
          "limits are within their bounds");
  if (const auto status = ReadMastodonStatus(body)) {
    Check(!status->id.empty() && status->id.size() <= 64, "a status id is bounded");
    Check(PageAddress(status->url), "a status's page is a web address");
  }
  if (const auto listed = ReadMastodonStatusList(body)) {
    Check(listed->size() <= 80, "a list of statuses is bounded");
    for (const MastodonListedStatus& entry : *listed)
      Check(!entry.status.id.empty() && PageAddress(entry.status.url),
            "a listed status has an id and a page");
  }
  if (const auto scheduled = ReadMastodonScheduledStatus(body))
    Check(IsOAuthValue(scheduled->id) && scheduled->id.size() <= 64 &&
              scheduled->text.size() <= body.size(),
          "a scheduled status has a bounded id and a text from the answer");
  if (const auto page = ReadMastodonScheduledStatuses(body)) {
    Check(page->size() <= 40, "a page of scheduled statuses is bounded");
    for (const MastodonScheduledStatus& entry : *page)
      Check(IsOAuthValue(entry.id) && entry.id.size() <= 64, "a scheduled status has an id");
  }
  if (const auto media = ReadMastodonMediaLimits(body))
    Check(media->maxAttachments >= 1 && media->maxAttachments <= 100 && media->imageBytes >= 1024 &&
              media->descriptionLimit >= 1 && media->descriptionLimit <= 100000,
          "picture limits are within their bounds");
  for (const long status : {200L, 202L, 206L})
    if (const auto media = ReadMastodonMedia(body, status)) {
      Check(!media->id.empty() && media->id.size() <= 64 &&
                media->id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") ==
                    std::string::npos,
            "an attachment's id is bounded letters and digits");
      Check(!media->processed || status == 200, "only a 200 says an attachment is processed");
    }
  std::vector<std::string> links;
  const std::string text = MastodonContentText(body, &links);
  Check(text.size() <= body.size(), "a content's text is no longer than its markup");
  if (const auto error = ReadMastodonError(body))
    Check(!error->empty() && IsShownReason(*error), "an error is fit for display");
  if (const auto reset = ReadIsoTime(body)) {
    (void)reset;
    Check(size >= 20 && size <= 40, "a time has an ISO 8601 length");
  }

  // Any bytes as the address the view is about to load.
  MastodonSignIn signIn;
  signIn.state = "fuzz-state";
  const SignInRedirect redirect = ReadSignInRedirect(signIn, body);
  if (redirect.kind == SignInRedirect::Kind::kCode)
    Check(IsOAuthValue(redirect.code) && QueryValue(body, "state") == signIn.state,
          "a code comes only with this sign-in's state");
  if (redirect.kind == SignInRedirect::Kind::kRefused)
    Check(IsShownReason(redirect.reason), "a refusal is fit for display");

  // Any bytes as a status's text.
  const std::size_t plain = MastodonTextLength(body, 0);
  Check(MastodonTextLength(body, 23) <= plain + 23 * (size / 9 + 1),
        "addresses count at most their reserved length more");
  return 0;
}
