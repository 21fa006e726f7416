// The main window's side of the posts scheduled for a time: the headless
// sender's systemd timer follows what the history holds.
#include <ctime>
#include <iostream>

#include "posting/publishing_window_ui.h"
#include "sending/window_scheduling.h"
#include "widgets/event_loop_ui.h"
#include "window/main_window_ui.h"

namespace quillbay {

void MainWindow::RenewSendingTimer() {
  if (!history_) return;
  std::optional<std::int64_t> next;
  try {
    next = NextTimerTime(*history_, std::time(nullptr));
  } catch (const std::exception& e) {
    std::cerr << "the scheduled posts could not be read for the timer: " << e.what() << '\n';
    return;
  }
  if (!timerWorker_) timerWorker_ = std::make_unique<PublishingWorker>(&PostToGuiThread);
  // systemctl may take its time: the window does not wait for it.
  wxWeakRef<MainWindow> self(this);
  timerWorker_->Run([self, next](HttpExchanger&) -> std::function<void()> {
    SpawnedCommands commands;
    const TimerResult result = SetSendingTimer(next, commands);
    return [self, result] {
      if (!self || result.notice.empty()) return;
      if (PublishingWindow* window = self->Publishing()) window->TellScheduling(result.notice);
    };
  });
}

}  // namespace quillbay
