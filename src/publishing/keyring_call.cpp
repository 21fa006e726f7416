#include "publishing/keyring_call.h"

#include <mutex>
#include <set>
#include <string>

#include "adverts/curl_library.h"
#include "publishing/secret_store.h"

namespace quillbay {
namespace {

// Every call under way in the program: they all go to the one desktop
// service, and the program's end ends them all.
struct Calls {
  std::mutex mutex;
  std::condition_variable changed;
  std::set<GCancellable*> underWay;
  bool ended = false;
};

Calls& AllCalls() {
  // Never destroyed: a worker may still leave a call while statics go.
  static Calls* calls = new Calls;
  return *calls;
}

[[noreturn]] void NoAnswer(const std::string& detail) {
  throw SecretStoreUnavailable(SecretStoreUnavailable::Why::kNoAnswer, detail);
}

}  // namespace

KeyringCall::KeyringCall(std::chrono::milliseconds limit) : limit_(limit) {
  // The end of the worker threads waits for them: the calls that hold them
  // up are ended first.
  static const bool endsWithWorkers = [] {
    BeforeCurlWorkersJoined(EndKeyringCalls);
    return true;
  }();
  (void)endsWithWorkers;
  Calls& calls = AllCalls();
  {
    const std::lock_guard lock(calls.mutex);
    if (calls.ended) NoAnswer("the program is ending");
    cancellable_ = g_cancellable_new();
    calls.underWay.insert(cancellable_);
  }
  watcher_ = std::thread([this] { Watch(); });
}

KeyringCall::~KeyringCall() {
  Calls& calls = AllCalls();
  {
    const std::lock_guard lock(calls.mutex);
    finished_ = true;
    calls.underWay.erase(cancellable_);
  }
  calls.changed.notify_all();
  watcher_.join();
  g_object_unref(cancellable_);
}

void KeyringCall::Watch() {
  Calls& calls = AllCalls();
  std::unique_lock lock(calls.mutex);
  if (calls.changed.wait_for(lock, limit_, [this] { return finished_; })) return;
  timedOut_ = true;
  // Cancelling only schedules the end on the call's own loop; it takes no
  // lock of ours.
  g_cancellable_cancel(cancellable_);
}

void KeyringCall::ThrowIfCancelled() const {
  if (!g_cancellable_is_cancelled(cancellable_)) return;
  Calls& calls = AllCalls();
  const std::lock_guard lock(calls.mutex);
  if (timedOut_)
    NoAnswer("the Secret Service did not answer within " + std::to_string(limit_.count()) + " ms");
  NoAnswer("the program is ending");
}

void EndKeyringCalls() {
  Calls& calls = AllCalls();
  const std::lock_guard lock(calls.mutex);
  calls.ended = true;
  for (GCancellable* cancellable : calls.underWay) g_cancellable_cancel(cancellable);
}

std::size_t KeyringCallsUnderWay() {
  Calls& calls = AllCalls();
  const std::lock_guard lock(calls.mutex);
  return calls.underWay.size();
}

}  // namespace quillbay
