// The Bluesky row's post with pictures, and its text as a thread: both go
// through the core's thread call, every post under its own record key kept
// in the history before the first request.
#include <iostream>

#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_network.h"
#include "networks/bluesky/bluesky_notices.h"
#include "networks/bluesky/bluesky_publishing_ui.h"
#include "networks/bluesky/bluesky_row_ui.h"
#include "networks/bluesky/bluesky_thread.h"
#include "publishing/chosen_pictures.h"
#include "publishing/network_publishing.h"
#include "publishing/row_pictures.h"
#include "publishing/sending_record.h"
#include "publishing/thread_keys.h"
#include "widgets/guarded_ui.h"

namespace quillbay {
namespace {

const BlueskyNetwork kBlueskyNetwork;

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Each part as the row shows it: its place, its count and its text.
std::vector<std::string> PartLines(const std::vector<BlueskyPost>& parts) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < parts.size(); ++i)
    lines.push_back("Пост " + std::to_string(i + 1) + " из " + std::to_string(parts.size()) + ", " +
                    Counted(static_cast<double>(parts[i].graphemes), kSignWord) + " из " +
                    std::to_string(kPostGraphemeLimit) + ":\n" + parts[i].text);
  return lines;
}

}  // namespace

bool BlueskyPublishing::ThreadGoes() const {
  return row_ && row_->AsThread() && !threadParts_.empty();
}

void BlueskyPublishing::ShowSingleCount() {
  writing_.ShowCount(*row_, CountText(post_), problems_,
                     [this](const std::string& notice) { row_->Tell(notice); });
}

void BlueskyPublishing::ShowThreadOffer(bool recount) {
  if (!row_ || !service_) return;
  const auto written = writing_.Written();
  // The whole text, nothing of it cut: the template's post shortens the
  // description to fit, a thread need not.
  const BlueskyPost whole =
      written ? BuildEditedBlueskyPost(texts_, *written) : WholeBlueskyPost(*service_, texts_);
  threadParts_.clear();
  if (!whole.Fits() && !whole.text.empty())
    if (auto parts = BlueskyThreadParts(whole)) threadParts_ = std::move(*parts);
  row_->ShowThread(!threadParts_.empty(), PartLines(threadParts_));
  if (!ThreadGoes()) {
    if (recount) ShowSingleCount();
    return;
  }
  row_->ShowCount("Цепочка из " +
                      Counted(static_cast<double>(threadParts_.size()), kPostWordGenitive) +
                      ", каждый не длиннее " +
                      Counted(static_cast<double>(kPostGraphemeLimit), kSignWordGenitive) + ".",
                  true);
  row_->Tell("");
}

void BlueskyPublishing::PublishThroughCore() {
  const bool thread = ThreadGoes();
  if (!thread && !problems_.empty()) {
    row_->Tell(problems_.front());
    return;
  }
  const std::vector<BlueskyPost> parts = thread ? threadParts_ : std::vector<BlueskyPost>{post_};
  const NetworkAccount account{account_->server, account_->handle};
  const KeptKey key = PlanSending(history_, kBlueskyNetwork, account, texts_.url, NowSeconds()).key;
  const auto written =
      WriteDownSendingTo(history_, kBlueskyNetwork, account, texts_, key, NowSeconds());
  // Every post's key is written down before the first request: a lost
  // answer in the middle then sends none of them twice.
  const auto keys =
      written ? KeepThreadKeys(history_, kBlueskyNetwork, key, parts.size()) : std::nullopt;
  if (!keys) {
    row_->Tell(kHistoryNotWrittenNotice);
    return;
  }
  const std::int64_t postId = *written;
  sending_ = true;
  row_->AllowPublishing(false);
  row_->ShowState(RowState::kSending);
  row_->Tell(BlueskySendingNotice(key.reused));

  BlueskyThreadRequest request;
  request.server = account.server;
  request.handle = account.name;
  request.parts = parts;
  request.recordKeys = *keys;
  request.mayExist = key.reused || key.stale;
  const RowPictures chosen = pictures_.Chosen();
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([this, alive, secrets, account, key, postId, request, chosen,
               url = texts_.url](HttpExchanger& http) mutable -> std::function<void()> {
    std::string pictureNotices;
    request.pictures = ReadyPictures(http, chosen, url, kBlueskyPictureLimits, kBlueskyPictureCount,
                                     pictureNotices);
    const std::size_t pictureCount = request.pictures.size();
    SendResult sent;
    try {
      if (!secrets) throw NetworkError(NetworkFailure::kAuthentication, false, "no keyring");
      const BlueskyThreadResult made =
          PublishBlueskyThread(http, *secrets, request, std::chrono::system_clock::now());
      sent.published = PublishedPost{made.link, key.key, made.found == request.parts.size(), false};
    } catch (const NetworkError& e) {
      sent.error = e;
    } catch (const BlueskyError& e) {
      sent.error = AsNetworkError(e);
    } catch (const SecretStoreUnavailable& e) {
      sent.error =
          NetworkError(NetworkFailure::kKeyring, false, e.what(), std::current_exception());
    } catch (const std::exception& e) {
      // Not foreseen: the posts may be out, and are looked for before any
      // is sent again.
      sent.error =
          NetworkError(NetworkFailure::kCommunication, true, e.what(), std::current_exception());
    }
    const std::size_t posts = request.parts.size();
    return [this, alive, account, postId, key, sent, pictureNotices, pictureCount, posts] {
      if (alive.expired()) return;
      Guarded([&] {
        const auto [notice, accounts] =
            sent.published ? std::pair<std::string, bool>() : BlueskyFailureNotice(*sent.error);
        RecordSent(history_, kBlueskyNetwork, account, postId, key, sent, notice, NowSeconds());
        if (sent.published) {
          postedDetail_ = PostedDetail(pictureCount, posts);
          OnPublished(postId, key.key, sent.published->link, sent.published->found, key.reused,
                      false);
          if (!pictureNotices.empty() && row_)
            row_->Tell(row_->NoticeText() + " " + pictureNotices);
        } else {
          OnPublishFailed(postId, key.key, notice, !sent.error->MayBeMade(), accounts);
        }
      })();
    };
  });
}

}  // namespace quillbay
