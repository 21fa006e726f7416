#pragma once
#include <functional>
#include <memory>
#include <string>

namespace quillbay {

class InstanceLock;
class HandOverListener;

// One running program per settings folder. The first start holds the
// folder's lock file (flock) and listens on a local socket beside it; a
// later start finds the lock held, hands its activation token over the
// socket, and ends. Both live in the per-user runtime folder, so no session
// bus is needed.
class SingleInstance {
 public:
  // Raises the running program's window on a later start's request, with
  // that start's activation token ("" when it had none). Answers whether
  // the program took the request; false when it is closing.
  using ActivationHandler = std::function<bool(const std::string& token)>;

  enum class Start {
    kRun,         // this process is the program of the folder (or runs unguarded)
    kHandedOver,  // the running program took the request: end with status 0
    kNoAnswer,    // a program holds the folder but did not answer (said on standard error)
  };

  SingleInstance();
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Claims `guardedFolder` for this process, or hands `activationToken`
  // over to the program that holds it; a hand-over takes at most four
  // seconds in all, whatever the running program does. A lock left by a
  // program that did not end well (killed, crashed) is taken over. While
  // this object lives after kRun, `onActivate` is called on the GUI thread
  // for every later start. Notes on standard error say why a start runs
  // unguarded.
  Start Claim(const std::string& guardedFolder, const std::string& activationToken,
              ActivationHandler onActivate);

 private:
  std::unique_ptr<InstanceLock> lock_;
  std::unique_ptr<HandOverListener> listener_;
  unsigned listenerWatch_ = 0;
  ActivationHandler onActivate_;
};

// What a later start says in a message box when the running program did not
// answer it.
inline constexpr const char* kNotAnsweringText = "Quillbay уже запущен, но не отвечает.";

// The token a launcher gave this process to pass the focus on with:
// $XDG_ACTIVATION_TOKEN (Wayland) or $DESKTOP_STARTUP_ID (X11); "" without.
// Read it before the window toolkit starts, which takes both out of the
// environment.
std::string ActivationTokenOfThisStart();

}  // namespace quillbay
