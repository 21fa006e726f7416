// The Mastodon row's status with pictures, and its text as a thread of
// replies: both go through the core's thread call, every status under its
// own Idempotency-Key kept in the history before the first request.
#include "networks/mastodon/mastodon_network.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/mastodon/mastodon_status.h"
#include "publishing/chosen_pictures.h"
#include "publishing/row_pictures.h"
#include "publishing/thread_keys.h"
#include "publishing/thread_split.h"

namespace quillbay {
namespace {

const MastodonNetwork kMastodonNetwork;

}  // namespace

SendResult SendMastodonThroughCore(HttpExchanger& http, SecretStore* secrets,
                                   MastodonThreadRequest request, const RowPictures& chosen,
                                   const std::string& url, std::string& notices,
                                   std::string& detail) {
  // The server's own limits for pictures are asked when the status goes;
  // until then the defaults Mastodon ships with.
  const MastodonMediaLimits media;
  request.pictures =
      ReadyPictures(http, chosen, url, MastodonPictureLimits(media), media.maxAttachments, notices);
  SendResult sent;
  try {
    if (!secrets) throw NetworkError(NetworkFailure::kAuthentication, false, "no keyring");
    const std::vector<MastodonStatus> made = PublishMastodonThread(http, *secrets, request);
    sent.published = PublishedPost{made.front().url, request.idempotencyKeys.front(), false, false};
    detail = PostedDetail(request.pictures.size(), made.size());
  } catch (const NetworkError& e) {
    sent.error = e;
  } catch (const MastodonError& e) {
    sent.error = AsNetworkError(e);
  } catch (const SecretStoreUnavailable& e) {
    sent.error = NetworkError(NetworkFailure::kKeyring, false, e.what(), std::current_exception());
  } catch (const std::exception& e) {
    // Not foreseen: the statuses may be out; sent again under their keys,
    // the server gives back those it made.
    sent.error =
        NetworkError(NetworkFailure::kCommunication, true, e.what(), std::current_exception());
  }
  return sent;
}

bool MastodonPublishing::ThreadGoes() const {
  return row_ && row_->AsThread() && !threadTexts_.empty();
}

void MastodonPublishing::ShowThreadOffer(bool recount) {
  if (!row_ || !service_ || !account_) return;
  const MastodonLimits limits = Limits();
  const std::size_t perUrl = limits.charactersPerUrl;
  const auto length = [perUrl](std::string_view part) { return MastodonTextLength(part, perUrl); };
  const auto written = writing_.Written();
  const auto parts = written ? SplitIntoPosts(*written, PostRule{length, limits.maxCharacters})
                             : MastodonThreadTexts(*service_, texts_, limits);
  threadTexts_.clear();
  if (parts && parts->size() > 1) threadTexts_ = *parts;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < threadTexts_.size(); ++i)
    lines.push_back("Пост " + std::to_string(i + 1) + " из " + std::to_string(threadTexts_.size()) +
                    ", " + Counted(static_cast<double>(length(threadTexts_[i])), kSignWord) +
                    " из " + std::to_string(limits.maxCharacters) + ":\n" + threadTexts_[i]);
  row_->ShowThread(!threadTexts_.empty(), lines);
  if (!ThreadGoes()) {
    if (recount) ShowSingleCount();
    return;
  }
  row_->ShowCount("Цепочка из " +
                      Counted(static_cast<double>(threadTexts_.size()), kPostWordGenitive) +
                      ", каждый не длиннее " +
                      Counted(static_cast<double>(limits.maxCharacters), kSignWordGenitive) + ".",
                  true);
  row_->Tell("");
}

std::optional<MastodonThreadRequest> MastodonPublishing::CoreRequest(const KeptKey& key) {
  const bool thread = ThreadGoes();
  if (!thread && pictures_.Chosen().source == PictureSource::kNone) return std::nullopt;
  MastodonThreadRequest request;
  request.server = account_->server;
  request.name = account_->handle;
  request.texts = thread ? threadTexts_ : std::vector<std::string>{status_.text};
  request.visibility = visibility_;
  if (services_.history) {
    // Every status's key is written down before the first request.
    const auto keys =
        KeepThreadKeys(services_.history, kMastodonNetwork, key, request.texts.size());
    if (!keys) return std::nullopt;
    request.idempotencyKeys = *keys;
  } else {
    request.idempotencyKeys.push_back(key.key);
    while (request.idempotencyKeys.size() < request.texts.size())
      request.idempotencyKeys.push_back(kMastodonNetwork.NewKey());
  }
  return request;
}

}  // namespace quillbay
