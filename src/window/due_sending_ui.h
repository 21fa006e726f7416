#pragma once
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "publishing/post_history.h"
#include "publishing/publishing_worker.h"
#include "publishing/secret_store.h"
#include "sending/due_clock.h"
#include "sending/user_timer.h"
#include "services/catalogue_service.h"

namespace quillbay {

// The window's sender of the posts the program keeps for a time: while the
// window is open it looks at the wall clock at each post's time (and at
// least once a minute, so that a sleep of the computer is noticed soon
// after waking), sends what is due on a worker over a history connection of
// its own, and asks about what is later than its allowance. The claim in
// the history decides between it and a headless sender started at the same
// moment, so a post goes once.
class WindowDueSending {
 public:
  // Seconds since 1970 UTC; tests put the clock forward to play a sleep.
  using Clock = std::function<std::int64_t()>;

  struct Services {
    std::string historyFile;  // "": nothing is kept, so nothing is sent
    std::shared_ptr<SecretStore> secrets;
    // The services the posts' texts are made with.
    std::function<std::vector<CatalogueService>()> catalogue;
    // The systemd user timer for when the window is closed; no commands:
    // it is left alone.
    std::string unitFolder;
    std::string senderPath;
    std::shared_ptr<CommandRunner> commands;
    // A post's state changed in the history: the ticks, rows and journal.
    std::function<void()> historyChanged;
  };

  // `history`: the window's own connection, for looking; may be null.
  WindowDueSending(PostHistory* history, Services services, Clock clock);
  ~WindowDueSending();
  WindowDueSending(const WindowDueSending&) = delete;
  WindowDueSending& operator=(const WindowDueSending&) = delete;

  // The window is up: what the headless sender left for the keyring is
  // said once, and the first look follows.
  void Start();
  // A look at the clock now, as the timer's tick does.
  void Look();
  // The history's schedule changed (a post scheduled, moved or cancelled):
  // the next look is planned anew.
  void ScheduleChanged();
  // Runs of SendDuePosts and of the user's answers that have ended.
  int RunsDone() const { return runsDone_; }
  // Looks at the clock made since the start.
  int LooksDone() const { return looksDone_; }
  bool Sending() const { return sending_; }

 private:
  void Send(std::vector<std::int64_t> sendNow);
  void Ask(const std::vector<std::int64_t>& ids);
  void AskNow(const std::vector<std::int64_t>& ids, const std::weak_ptr<bool>& alive);
  void TellKeyringNotes();
  void Ended();
  void PlanNextLook();

  PostHistory* history_;
  Services services_;
  Clock clock_;
  DueClock dueClock_;
  PublishingWorker worker_;
  wxTimer timer_;
  bool sending_ = false;
  bool lookAgain_ = false;               // the timer fired while a run was under way
  std::vector<std::int64_t> sendAfter_;  // "отправить сейчас" while a run was under way
  int runsDone_ = 0;
  int looksDone_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The notice about posts later than their allowance, each with its network,
// time and title.
std::string LatePostsQuestion(const std::vector<ScheduledPost>& posts,
                              const std::vector<CatalogueService>& catalogue);

}  // namespace quillbay
