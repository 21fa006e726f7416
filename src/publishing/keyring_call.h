#pragma once
#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace quillbay {

// One keyring operation's cancellable: cancelled when the operation takes
// longer than its limit, and when EndKeyringCalls ends every call under
// way. libsecret's sync calls run a main loop of their own inside, so no
// timer of ours can reach them there; a watching thread cancels instead.
// Throws SecretStoreUnavailable (kNoAnswer) when the calls have been ended.
class KeyringCall {
 public:
  explicit KeyringCall(std::chrono::milliseconds limit);
  ~KeyringCall();
  KeyringCall(const KeyringCall&) = delete;
  KeyringCall& operator=(const KeyringCall&) = delete;

  GCancellable* Cancellable() const { return cancellable_; }

  // Throws SecretStoreUnavailable (kNoAnswer) once the call was cancelled:
  // what libsecret said then is only the cancellation, and a check such as
  // "is it locked?" that failed by it answers nothing.
  void ThrowIfCancelled() const;

 private:
  void Watch();

  std::chrono::milliseconds limit_;
  GCancellable* cancellable_;
  bool finished_ = false;  // guarded by the calls' mutex
  bool timedOut_ = false;  // likewise
  std::thread watcher_;
};

}  // namespace quillbay
