// The main window's side of the posts scheduled for a time: the headless
// sender's systemd timer follows what the history holds, and the journal's
// "запланированные" lists, moves, sends and cancels them, the program's in
// the history and the servers' through their networks' parts.
#include <algorithm>
#include <ctime>
#include <iostream>

#include "networks/registry.h"
#include "posting/journal_window_ui.h"
#include "posting/publishing_window_ui.h"
#include "publishing/scheduled_posts.h"
#include "sending/due_sending.h"
#include "sending/window_scheduling.h"
#include "widgets/event_loop_ui.h"
#include "window/main_window_ui.h"

namespace quillbay {
namespace {

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// What the user is told of a post "отправить сейчас" did not send.
std::string SendNowFailure(const DueRun& run, PostHistory& history, std::int64_t id) {
  if (!run.keyringNote.empty()) return run.keyringNote;
  if (!run.sent.empty()) return "";
  const auto post = ScheduledPosts(history).Get(id);
  if (!run.unanswered.empty())
    return "Ответ сети не пришёл; пост проверят под тем же ключом, второй раз он не уйдёт.";
  if (!run.failed.empty())
    return "Пост не отправлен" + (post && !post->reason.empty() ? ": " + post->reason : ".");
  if (!run.asked.empty()) return post && !post->note.empty() ? post->note : "Пост не отправлен.";
  return "Пост уже отправляется или отменён.";
}

}  // namespace

void MainWindow::RenewSendingTimer() {
  // The same runner as the window's own sending: none, and the user's
  // timer is left alone.
  const std::shared_ptr<CommandRunner> commands = services_.unitCommands;
  if (!history_ || !commands) return;
  std::optional<std::int64_t> next;
  try {
    next = NextTimerTime(*history_, Now());
  } catch (const std::exception& e) {
    std::cerr << "the scheduled posts could not be read for the timer: " << e.what() << '\n';
    return;
  }
  if (!timerWorker_) timerWorker_ = std::make_unique<PublishingWorker>(&PostToGuiThread);
  // systemctl may take its time: the window does not wait for it.
  wxWeakRef<MainWindow> self(this);
  timerWorker_->Run([self, next, commands](HttpExchanger&) -> std::function<void()> {
    const TimerResult result = SetSendingTimer(next, *commands);
    return [self, result] {
      if (!self || result.notice.empty()) return;
      if (PublishingWindow* window = self->Publishing()) window->TellScheduling(result.notice);
    };
  });
}

ScheduledListActions MainWindow::ScheduledActions() {
  ScheduledListActions actions;
  actions.list = [this](std::function<void(std::vector<ScheduledEntry>, std::string)> done) {
    auto name = [this](const std::string& service) {
      const LineupEntry* entry = lineup_ ? lineup_->Find(service) : nullptr;
      return entry ? entry->name : service;
    };
    // Gathered from the history at once and from each server as it answers.
    struct Gathered {
      std::vector<ScheduledEntry> entries;
      std::string notice;
      int waiting = 1;
    };
    auto gathered = std::make_shared<Gathered>();
    auto finish = [gathered, done] {
      if (--gathered->waiting > 0) return;
      std::stable_sort(
          gathered->entries.begin(), gathered->entries.end(),
          [](const ScheduledEntry& a, const ScheduledEntry& b) { return a.due < b.due; });
      done(std::move(gathered->entries), std::move(gathered->notice));
    };
    try {
      for (const ScheduledPost& post : ScheduledPosts(*history_).Pending())
        gathered->entries.push_back({false, post.id, "", post.service, name(post.service), post.due,
                                     post.texts.title.empty() ? post.texts.url : post.texts.title});
    } catch (const std::exception& e) {
      gathered->notice = "Запланированные посты не прочитаны из истории.";
      std::cerr << "the scheduled posts could not be read: " << e.what() << '\n';
    }
    for (const auto& network : networks_) {
      const std::string service(network->Id());
      const std::string shown = name(service);
      ++gathered->waiting;
      const bool asked = network->ListServerScheduled(
          [gathered, finish, service, shown](std::vector<ServerScheduledPost> posts,
                                             std::string failure) {
            for (const ServerScheduledPost& post : posts)
              gathered->entries.push_back({true, 0, post.id, service, shown, post.due, post.text});
            if (!failure.empty())
              gathered->notice += (gathered->notice.empty() ? "" : " ") + failure;
            finish();
          });
      if (!asked) --gathered->waiting;
    }
    finish();
  };
  actions.reschedule = [this](const ScheduledEntry& entry, std::int64_t due, ScheduledDone done) {
    if (entry.serverKeeps) {
      NetworkPart* network = NetworkOf(entry.service);
      if (!network) return done("Сеть этого поста не подключена.");
      return network->MoveServerScheduled(entry.serverId, due, std::move(done));
    }
    if (!ScheduledPosts(*history_).Reschedule(entry.id, due))
      return done("Время не изменено: пост уже отправляется или отменён.");
    RenewSendingTimer();
    done("");
  };
  actions.cancel = [this](const ScheduledEntry& entry, ScheduledDone done) {
    if (entry.serverKeeps) {
      NetworkPart* network = NetworkOf(entry.service);
      if (!network) return done("Сеть этого поста не подключена.");
      return network->CancelServerScheduled(entry.serverId, std::move(done));
    }
    if (!ScheduledPosts(*history_).Cancel(entry.id))
      return done("Не отменён: пост уже отправляется.");
    RenewSendingTimer();
    OnHistoryChanged();
    done("");
  };
  actions.sendNow = [this](const ScheduledEntry& entry, ScheduledDone done) {
    if (entry.serverKeeps)
      return done("Этот пост хранит сервер: он опубликует его сам в назначенное время.");
    if (!history_->OnDisk())
      return done("История не сохраняется в файл: пост уйдёт в назначенное время.");
    std::vector<CatalogueService> catalogue;
    if (lineup_)
      for (const LineupEntry& line : lineup_->All())
        if (line.fromCatalogue) catalogue.push_back(*line.fromCatalogue);
    if (!timerWorker_) timerWorker_ = std::make_unique<PublishingWorker>(&PostToGuiThread);
    // On the worker with a connection of its own: the claim in the history
    // decides, so the headless sender never sends it too.
    wxWeakRef<MainWindow> self(this);
    timerWorker_->Run([self, file = history_->Path(), secrets = services_.secrets, catalogue,
                       id = entry.id, done](HttpExchanger& http) -> std::function<void()> {
      std::string failure;
      try {
        std::string setAside;
        const auto history = PostHistory::Open(file, &setAside);
        if (!history) throw std::runtime_error("the history could not be opened");
        const DueRun run =
            SendNowPost(*history, http, secrets.get(), catalogue, &quillbay::NetworkOf, id, Now());
        failure = SendNowFailure(run, *history, id);
      } catch (const std::exception& e) {
        std::cerr << "send now: " << e.what() << '\n';
        failure = "Пост не отправлен: историю публикаций не удалось прочитать.";
      }
      return [self, done, failure] {
        if (!self) return;
        self->RenewSendingTimer();
        self->OnHistoryChanged();
        done(failure);
      };
    });
  };
  return actions;
}

}  // namespace quillbay
