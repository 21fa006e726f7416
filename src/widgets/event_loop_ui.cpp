/*
 * Connects callers to the wx event loop, by queueing tasks on the application object and by
 * wrapping wxTimer as a RepeatingTimer.
 */
#include "widgets/event_loop_ui.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <utility>

#include "common/failure_report.h"

namespace quillbay {
namespace {

class GuiTimer : public RepeatingTimer, private wxTimer {
 public:
  void Start(std::chrono::milliseconds period, std::function<void()> tick) override {
    // A running timer keeps its old period and tick; the new ones are ignored.
    if (wxTimer::IsRunning()) return;
    tick_ = std::move(tick);
    wxTimer::Start(static_cast<int>(period.count()));
  }
  bool IsRunning() const override { return wxTimer::IsRunning(); }

 private:
  void Notify() override {
    // No exception may cross the toolkit's callback.
    try {
      tick_();
    } catch (...) {
      ReportFailure(std::current_exception());
    }
  }

  std::function<void()> tick_;
};

}  // namespace

void PostToGuiThread(std::function<void()> task) {
  // Without an application object the task is dropped and never runs.
  if (wxTheApp) wxTheApp->CallAfter(std::move(task));
}

std::unique_ptr<RepeatingTimer> MakeGuiTimer() { return std::make_unique<GuiTimer>(); }

}  // namespace quillbay
