#include "instance/single_instance_ui.h"

#include <glib-unix.h>
#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "instance/instance_claim.h"
#include "instance/instance_places.h"

namespace quillbay {
namespace {

// How long a start keeps asking, in all: a program that is itself still
// starting (it holds the lock but does not listen yet, or its event loop has
// not begun) answers within this time. With the start's own set-up and its
// box, a start that gets no answer has said so within six seconds.
constexpr auto kAnswerTimeLimit = std::chrono::seconds(4);
constexpr auto kRetryPause = std::chrono::milliseconds(50);

}  // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() {
  if (listenerWatch_) g_source_remove(listenerWatch_);
  // The socket goes before the lock, so that a start which gets the lock
  // finds no old socket of ours.
  listener_.reset();
  lock_.reset();
}

SingleInstance::Start SingleInstance::Claim(const std::string& guardedFolder,
                                            const std::string& activationToken,
                                            ActivationHandler onActivate) {
  const InstancePlaces places = FindInstancePlaces(guardedFolder);
  if (places.folder.empty()) {
    std::cerr << "Quillbay: runs without the one-instance guard: " << places.problem << '\n';
    return Start::kRun;
  }
  const std::string lockPath = places.folder + "/" + places.lockName;
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeLimit;
  for (;;) {
    std::string problem;
    const InstanceLock::Outcome outcome = InstanceLock::Claim(lockPath, lock_, problem);
    if (outcome == InstanceLock::Outcome::kClaimed) break;
    if (outcome == InstanceLock::Outcome::kFailed) {
      std::cerr << "Quillbay: runs without the one-instance guard: " << problem << '\n';
      return Start::kRun;
    }
    const HandOverAnswer answer = HandOver(places.socketPath, activationToken, deadline);
    if (answer == HandOverAnswer::kTaken) return Start::kHandedOver;
    // A program that refused is closing and lets the lock go soon; one that
    // does not listen yet is still starting.
    if (answer == HandOverAnswer::kNoAnswer || std::chrono::steady_clock::now() >= deadline) {
      std::cerr << "Quillbay is already running with these settings but does not answer.\n";
      return Start::kNoAnswer;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
  onActivate_ = std::move(onActivate);
  std::string problem;
  listener_ = HandOverListener::Listen(places.socketPath, problem);
  if (!listener_) {
    std::cerr << "Quillbay: later starts cannot reach this one: " << problem << '\n';
    return Start::kRun;
  }
  // Served by whichever loop runs, the main one or a dialog's: a later start
  // is answered also while a dialog of this program is open.
  listenerWatch_ = g_unix_fd_add(
      listener_->Fd(), G_IO_IN,
      [](int, GIOCondition, gpointer data) -> gboolean {
        auto* self = static_cast<SingleInstance*>(data);
        self->listener_->AnswerWaitingStarts(self->onActivate_);
        return G_SOURCE_CONTINUE;
      },
      this);
  return Start::kRun;
}

std::string ActivationTokenOfThisStart() {
  for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    if (const char* token = std::getenv(variable); token && *token) return token;
  }
  return {};
}

}  // namespace quillbay
