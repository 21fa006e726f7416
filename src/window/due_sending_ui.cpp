#include "window/due_sending_ui.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "networks/registry.h"
#include "publishing/feed_watch.h"
#include "sending/due_sending.h"
#include "widgets/event_loop_ui.h"
#include "widgets/message_boxes_ui.h"

namespace quillbay {
namespace {

// The longest wait between two looks: the timer's ticks stop while the
// computer sleeps, so a short one notices the wake soon after.
constexpr std::int64_t kLongestWaitSeconds = 60;

// The start of the note a post keeps when the keyring could not be used.
constexpr std::string_view kKeyringNoteStart = "Пост не ушёл в назначенное время: ";

std::string NameOf(const std::vector<CatalogueService>& catalogue, const std::string& id) {
  for (const CatalogueService& service : catalogue)
    if (service.id == id) return service.name;
  return id;
}

}  // namespace

std::string LatePostsQuestion(const std::vector<ScheduledPost>& posts,
                              const std::vector<CatalogueService>& catalogue) {
  std::string text =
      "Эти запланированные посты не ушли в своё время, а опаздывают уже больше, чем на " +
      std::to_string(kLateAllowance.count()) + " минут (компьютер был выключен или спал):\n";
  for (const ScheduledPost& post : posts)
    text += "\n" + NameOf(catalogue, post.service) + ", " + WatchTimeText(post.due) + ": «" +
            post.texts.title + "»";
  text +=
      "\n\nОтправить их сейчас? «не отправлять» отменяет их; закрытое окно оставит их "
      "запланированными до следующего запуска.";
  return text;
}

WindowDueSending::WindowDueSending(PostHistory* history, Services services, Clock clock)
    : history_(history),
      services_(std::move(services)),
      clock_(std::move(clock)),
      dueClock_(std::chrono::seconds(kLongestWaitSeconds), clock_()),
      worker_(&PostToGuiThread) {
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
}

WindowDueSending::~WindowDueSending() { timer_.Stop(); }

void WindowDueSending::Start() {
  TellKeyringNotes();
  Look();
}

void WindowDueSending::TellKeyringNotes() {
  if (!history_) return;
  std::string titles;
  std::string why;
  for (const ScheduledPost& post : ScheduledPosts(*history_).Pending()) {
    if (post.note.rfind(kKeyringNoteStart, 0) != 0) continue;
    titles += std::string(titles.empty() ? "" : ", ") + "«" + post.texts.title + "»";
    const std::string rest = post.note.substr(kKeyringNoteStart.size());
    why = rest.substr(0, rest.find(". "));
  }
  if (titles.empty()) return;
  // Said once, at the window's start: the headless sender could not say it.
  PostToGuiThread([alive = std::weak_ptr<bool>(alive_), titles, why] {
    if (alive.expired()) return;
    ShowNoticeBox("Пока программа была закрыта, запланированные посты не ушли в своё время: " +
                  titles + ". Причина: " + why +
                  ". Окно отправляет их сейчас; если связка ключей ещё заблокирована, "
                  "разблокируйте её (например, в «Пароли и ключи»), и они уйдут.");
  });
}

void WindowDueSending::Look() {
  if (!history_) return;
  if (sending_) {
    lookAgain_ = true;
    return;
  }
  const std::int64_t now = clock_();
  std::vector<ScheduledPost> pending;
  try {
    pending = ScheduledPosts(*history_).Pending();
  } catch (const HistoryError& e) {
    std::cerr << "scheduled posts: not read: " << e.what() << '\n';
  }
  const DueLook look = dueClock_.Look(pending, now);
  ++looksDone_;
  if (!look.ask.empty()) Ask(look.ask);
  // A post left "sending" past its lease (a sender ended before its
  // answer) is taken up by the same run.
  const bool interrupted = std::any_of(pending.begin(), pending.end(), [&](const auto& post) {
    return post.state == ScheduledState::kSending && now - post.claimedAt > kClaimLeaseSeconds;
  });
  if (!look.sendNow.empty() || interrupted)
    Send({});
  else
    PlanNextLook();
}

void WindowDueSending::Send(std::vector<std::int64_t> sendNow) {
  sending_ = true;
  timer_.Stop();
  const std::vector<CatalogueService> catalogue =
      services_.catalogue ? services_.catalogue() : std::vector<CatalogueService>{};
  worker_.Run([services = services_, catalogue, sendNow = std::move(sendNow), now = clock_(),
               alive = std::weak_ptr<bool>(alive_),
               this](HttpExchanger& http) -> std::function<void()> {
    // A connection of the worker's own: SQLite's connections are not
    // shared between threads, and the claim's transaction keeps the
    // window's own free meanwhile.
    std::string setAside;
    const auto history = PostHistory::Open(services.historyFile, &setAside);
    if (history && !history->ReadOnly()) {
      if (sendNow.empty())
        SendDuePosts(*history, http, services.secrets.get(), catalogue, NetworkOf, now);
      for (const std::int64_t id : sendNow)
        SendNowPost(*history, http, services.secrets.get(), catalogue, NetworkOf, id, now);
      if (services.commands) {
        const TimerResult timer =
            UpdateSendingTimer(services.unitFolder, NextSendingTime(ScheduledPosts(*history), now),
                               services.senderPath, *services.commands);
        if (!timer.notice.empty()) std::cerr << "scheduled posts: " << timer.notice << '\n';
      }
    } else {
      std::cerr << "scheduled posts: the history cannot be written, nothing is sent\n";
    }
    return [alive, this] {
      if (!alive.expired()) Ended();
    };
  });
}

void WindowDueSending::Ended() {
  sending_ = false;
  ++runsDone_;
  if (services_.historyChanged) services_.historyChanged();
  if (!sendAfter_.empty()) {
    Send(std::exchange(sendAfter_, {}));
  } else if (lookAgain_) {
    lookAgain_ = false;
    Look();
  } else {
    PlanNextLook();
  }
}

void WindowDueSending::ScheduleChanged() {
  if (!sending_) PlanNextLook();
}

void WindowDueSending::PlanNextLook() {
  if (!history_) return;
  const std::int64_t now = clock_();
  std::int64_t wait = kLongestWaitSeconds;
  try {
    if (const auto next = NextSendingTime(ScheduledPosts(*history_), now))
      wait = std::clamp<std::int64_t>(*next - now, 1, kLongestWaitSeconds);
  } catch (const HistoryError& e) {
    std::cerr << "scheduled posts: not read: " << e.what() << '\n';
  }
  timer_.StartOnce(static_cast<int>(wait * 1000));
}

void WindowDueSending::Ask(const std::vector<std::int64_t>& ids) {
  // Asked from the event loop, not from inside the look that found them.
  PostToGuiThread([alive = std::weak_ptr<bool>(alive_), ids, this] {
    if (alive.expired()) return;
    try {
      AskNow(ids, alive);
    } catch (const HistoryError& e) {
      std::cerr << "scheduled posts: the answer not kept: " << e.what() << '\n';
      ShowNoticeBox(
          "Ответ о запоздавших постах не удалось записать в историю публикаций: посты остались "
          "запланированными, и программа спросит о них при следующем запуске.");
    }
  });
}

void WindowDueSending::AskNow(const std::vector<std::int64_t>& ids,
                              const std::weak_ptr<bool>& alive) {
  ScheduledPosts scheduled(*history_);
  std::vector<ScheduledPost> posts;
  for (const std::int64_t id : ids)
    if (auto post = scheduled.Get(id); post && post->state == ScheduledState::kScheduled)
      posts.push_back(std::move(*post));
  if (posts.empty()) return;
  const std::vector<CatalogueService> catalogue =
      services_.catalogue ? services_.catalogue() : std::vector<CatalogueService>{};
  const ChoiceAnswer answer =
      ShowChoiceBox(LatePostsQuestion(posts, catalogue), "отправить сейчас", "не отправлять");
  if (alive.expired()) return;
  if (answer == ChoiceAnswer::kFirst) {
    std::vector<std::int64_t> chosen;
    for (const ScheduledPost& post : posts) chosen.push_back(post.id);
    // One run at a time: after the one under way, if any.
    if (sending_)
      sendAfter_.insert(sendAfter_.end(), chosen.begin(), chosen.end());
    else
      Send(std::move(chosen));
  } else if (answer == ChoiceAnswer::kSecond) {
    for (const ScheduledPost& post : posts) scheduled.Cancel(post.id);
    if (services_.historyChanged) services_.historyChanged();
  }
}

}  // namespace quillbay
