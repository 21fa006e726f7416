#pragma once
#include <string>

namespace quillbay {

// Where the running program of one settings folder can be found by a later
// start: a lock file and a local socket in a per-user folder that ends with
// the session (the runtime folder). Their names carry a digest of the
// guarded folder, so programs with other user folders (a second account's
// home, a test's temporary home) run side by side.
struct InstancePlaces {
  std::string folder;      // the per-user runtime folder; empty when none can be used
  std::string lockName;    // the lock file's name inside `folder`
  std::string socketPath;  // the socket's full path
  std::string problem;     // why `folder` is empty, as one line for the user
};

// $XDG_RUNTIME_DIR when it is an absolute path to a folder; otherwise
// /tmp/quillbay-<uid>, made with mode 0700 when missing. A folder of
// another owner, or one that others may write, is refused.
InstancePlaces FindInstancePlaces(const std::string& guardedFolder);

}  // namespace quillbay
