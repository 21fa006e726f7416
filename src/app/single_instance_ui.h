#pragma once
#include <functional>
#include <memory>
#include <string>

class wxSingleInstanceChecker;
class wxServerBase;

namespace quillbay {

// One running program per settings folder. The first start holds wx's
// single-instance lock (a lock file with its process id, locked with fcntl)
// and listens on a local socket beside it (wx's IPC); a later start finds
// the lock, hands its activation token over the socket, and ends. Both live
// in the per-user runtime folder, so no session bus is needed.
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
  // over to the program that holds it. A lock left by a program that did
  // not end well (killed, crashed) is taken over. While this object lives
  // after kRun, `onActivate` is called on the GUI thread for every later
  // start. Notes on standard error say why a start runs unguarded.
  Start Claim(const std::string& guardedFolder, const std::string& activationToken,
              ActivationHandler onActivate);

 private:
  std::unique_ptr<wxSingleInstanceChecker> lock_;
  std::unique_ptr<wxServerBase> server_;
  ActivationHandler onActivate_;
};

// The token a launcher gave this process to pass the focus on with:
// $XDG_ACTIVATION_TOKEN (Wayland) or $DESKTOP_STARTUP_ID (X11); "" without.
// Read it before the window toolkit starts, which takes both out of the
// environment.
std::string ActivationTokenOfThisStart();

}  // namespace quillbay
