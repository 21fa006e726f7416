// Mastodon's row scheduled for a time: the server keeps the status when the
// time is far enough ahead for its rule, the history keeps it otherwise.
#include <chrono>

#include "networks/mastodon/mastodon_network.h"
#include "networks/mastodon/mastodon_notices.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/mastodon/mastodon_scheduled.h"
#include "networks/mastodon/mastodon_server_schedule.h"
#include "publishing/network_notices.h"
#include "publishing/scheduled_posts.h"
#include "publishing/sending_record.h"
#include "widgets/guarded_ui.h"

namespace quillbay {
namespace {

using std::chrono::system_clock;

const MastodonNetwork kMastodonNetwork;

std::int64_t Now() {
  return static_cast<std::int64_t>(system_clock::to_time_t(system_clock::now()));
}

// What a failed call about a scheduled status tells.
std::string ScheduledFailure(const std::exception_ptr& failure, const char* notDone) {
  try {
    std::rethrow_exception(failure);
  } catch (const MastodonError& e) {
    return std::string(notDone) + ": " + MastodonNotice(e) + ".";
  } catch (const SecretStoreUnavailable& e) {
    return KeyringNotice(e, notDone) + ".";
  } catch (const std::exception& e) {
    return UnexpectedFailureNotice(notDone, "Попробуйте ещё раз.", e);
  }
}

std::int64_t Seconds(MastodonTime time) {
  return static_cast<std::int64_t>(system_clock::to_time_t(time));
}

}  // namespace

bool MastodonPublishing::ListServerScheduled(ServerScheduledListed done) {
  if (!account_ || !services_.secrets) return false;
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([alive, secrets, server = account_->server, name = account_->handle,
               done](HttpExchanger& http) -> std::function<void()> {
    std::vector<ServerScheduledPost> posts;
    std::string failure;
    try {
      for (const MastodonScheduledStatus& status :
           ScheduledOnMastodon(http, *secrets, server, name))
        posts.push_back({status.id, Seconds(status.scheduledAt), status.text});
    } catch (...) {
      failure =
          ScheduledFailure(std::current_exception(), "Запланированные посты Mastodon не прочитаны");
    }
    return [alive, done, posts, failure] {
      if (!alive.expired()) done(posts, failure);
    };
  });
  return true;
}

void MastodonPublishing::MoveServerScheduled(const std::string& id, std::int64_t due,
                                             ServerScheduledDone done) {
  if (!account_ || !services_.secrets) return done("Mastodon не подключён: время не изменено.");
  if (!MastodonKeepsItself(system_clock::from_time_t(static_cast<time_t>(due)),
                           system_clock::now()))
    return done("Время не изменено: Mastodon принимает время, только если до него больше 5 минут.");
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([alive, secrets, server = account_->server, name = account_->handle, id, due,
               done](HttpExchanger& http) -> std::function<void()> {
    std::string failure;
    try {
      MoveOnMastodon(http, *secrets, server, name, id,
                     system_clock::from_time_t(static_cast<time_t>(due)));
    } catch (...) {
      failure = ScheduledFailure(std::current_exception(), "Время в Mastodon не изменено");
    }
    return [alive, done, failure] {
      if (!alive.expired()) done(failure);
    };
  });
}

void MastodonPublishing::CancelServerScheduled(const std::string& id, ServerScheduledDone done) {
  if (!account_ || !services_.secrets) return done("Mastodon не подключён: пост не отменён.");
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([alive, secrets, server = account_->server, name = account_->handle, id,
               done](HttpExchanger& http) -> std::function<void()> {
    std::string failure;
    try {
      CancelOnMastodon(http, *secrets, server, name, id);
    } catch (...) {
      failure = ScheduledFailure(std::current_exception(), "Пост в Mastodon не отменён");
    }
    return [alive, done, failure] {
      if (!alive.expired()) done(failure);
    };
  });
}

bool MastodonPublishing::Schedule(const ScheduleChoice& choice) {
  if (!CanPublish()) return false;
  // A post kept for later holds its text only: pictures or a thread would
  // be lost on the way, so such a post goes now or not at all.
  if (ThreadGoes() || pictures_.Chosen().source != PictureSource::kNone) {
    row_->Tell(kNotKeptWithPicturesNotice);
    return false;
  }
  const system_clock::time_point due = system_clock::from_time_t(static_cast<time_t>(choice.due));
  if (!MastodonKeepsItself(due, system_clock::now()))
    return KeepForLater(choice, kMastodonTooSoonNotice);
  if (!services_.secrets) {
    row_->Tell("Пост не запланирован: связка ключей недоступна, а в ней ключ доступа Mastodon.");
    return false;
  }
  // The key is made before the request: the server answers a request sent
  // again under it with the status it scheduled the first time. A try whose
  // answer was lost may have scheduled it, so the next press for the same
  // post and time asks again under that try's key.
  const ScheduleKeyFor keyFor{texts_.url, status_.text, choice.due};
  if (scheduleKey_.empty() || !(scheduleKeyFor_ == keyFor)) {
    scheduleKey_ = NewIdempotencyKey();
    scheduleKeyFor_ = keyFor;
  }
  const MastodonPublishRequest request{account_->server, account_->handle, status_, visibility_,
                                       scheduleKey_};
  sending_ = true;
  row_->AllowPublishing(false);
  row_->ShowState(RowState::kSending);
  row_->Tell("Передаю пост серверу Mastodon, он опубликует его в назначенное время…");
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([this, alive, secrets, request, due,
               choice](HttpExchanger& http) -> std::function<void()> {
    std::string notice;
    bool tooNear = false;
    bool mayBeMade = false;
    try {
      ScheduleOnMastodon(http, *secrets, request, due);
      return [this, alive, choice] {
        if (!alive.expired()) Guarded([&] { OnServerScheduled(choice.due); })();
      };
    } catch (const MastodonError& e) {
      tooNear = MastodonRefusedTheTime(e);
      mayBeMade = e.kind() == MastodonErrorKind::kNetwork ||
                  e.kind() == MastodonErrorKind::kServerFailed ||
                  e.kind() == MastodonErrorKind::kBadAnswer;
      notice = MastodonNotice(e) + ".";
    } catch (const SecretStoreUnavailable& e) {
      notice = KeyringNotice(e, "пост в Mastodon не запланирован") + ".";
    } catch (const std::exception& e) {
      mayBeMade = true;
      notice = UnexpectedFailureNotice("Пост в Mastodon не запланирован",
                                       "Выберите время и нажмите «опубликовать в…» ещё раз.", e);
    }
    return [this, alive, choice, notice, tooNear, mayBeMade] {
      if (alive.expired()) return;
      Guarded([&] {
        // Only a refusal frees the key: the server surely scheduled nothing.
        if (!mayBeMade) scheduleKey_.clear();
        if (!tooNear) return OnServerScheduleFailed(notice);
        // The server's clock or rule disagreed with this one's: the program
        // keeps the post instead.
        sending_ = false;
        KeepForLater(choice, kMastodonTooSoonNotice);
      })();
    };
  });
  return true;
}

bool MastodonPublishing::KeepForLater(const ScheduleChoice& choice, const std::string& why) {
  if (!services_.history) {
    row_->Tell("Пост не запланирован: история публикаций недоступна.");
    return false;
  }
  try {
    ScheduledPosts(*services_.history)
        .Schedule(kMastodonNetwork, PostingAccount(), texts_, writing_.Edits(Id()), choice.due,
                  choice.late, Now());
  } catch (const HistoryError&) {
    row_->AllowPublishing(true);
    row_->ShowState(RowState::kReady);
    row_->Tell(kHistoryNotWrittenNotice);
    return false;
  }
  posted_ = true;
  row_->ShowScheduled(choice.due, false);
  row_->Tell(why);
  if (services_.scheduledChanged) services_.scheduledChanged();
  if (services_.historyChanged) services_.historyChanged();
  return true;
}

void MastodonPublishing::OnServerScheduled(std::int64_t due) {
  sending_ = false;
  posted_ = true;
  if (!row_) return;
  row_->ShowScheduled(due, true);
  row_->Tell("Сервер Mastodon опубликует пост сам, даже если программа будет закрыта.");
}

void MastodonPublishing::OnServerScheduleFailed(const std::string& notice) {
  sending_ = false;
  if (!row_) return;
  row_->AllowPublishing(true);
  row_->ShowState(RowState::kReady);
  row_->Tell(notice);
}

}  // namespace quillbay
