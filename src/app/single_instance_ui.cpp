#include "app/single_instance_ui.h"

#include <unistd.h>
#include <wx/ipc.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/instance_places.h"

namespace quillbay {
namespace {

// The IPC topic of a hand-over, and the running program's answer.
constexpr const char* kActivateTopic = "activate";
constexpr char kTaken[] = "taken";

// How long a start keeps asking: a program that is itself still starting
// (it holds the lock but does not listen yet) answers within this time.
constexpr auto kAnswerTimeLimit = std::chrono::seconds(5);
constexpr int kRetryMilliseconds = 50;

class ActivationConnection final : public wxConnection {
 public:
  explicit ActivationConnection(const SingleInstance::ActivationHandler& onActivate)
      : onActivate_(onActivate) {}

  const void* OnRequest(const wxString&, const wxString& item, size_t* size, wxIPCFormat) override {
    if (!onActivate_(item.utf8_string())) {
      *size = 0;
      return nullptr;
    }
    *size = sizeof kTaken;
    return kTaken;
  }

 private:
  const SingleInstance::ActivationHandler& onActivate_;
};

class ActivationServer final : public wxServer {
 public:
  explicit ActivationServer(const SingleInstance::ActivationHandler& onActivate)
      : onActivate_(onActivate) {}

  wxConnectionBase* OnAcceptConnection(const wxString& topic) override {
    if (topic != kActivateTopic) return nullptr;
    return new ActivationConnection(onActivate_);
  }

 private:
  const SingleInstance::ActivationHandler& onActivate_;
};

// Asks the program listening on `socketPath` to take the start over; true
// when it answered that it did.
bool HandOver(const std::string& socketPath, const std::string& token) {
  wxClient client;
  std::unique_ptr<wxConnectionBase> connection(
      client.MakeConnection("localhost", wxString::FromUTF8(socketPath), kActivateTopic));
  if (!connection) return false;
  size_t size = 0;
  const void* answer = connection->Request(wxString::FromUTF8(token), &size, wxIPC_TEXT);
  return answer && size == sizeof kTaken && std::memcmp(answer, kTaken, size) == 0;
}

}  // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() {
  // The socket goes before the lock, so that a start which gets the lock
  // finds no old socket of ours.
  server_.reset();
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
  // The checker reports its own troubles through wx's log, which would show
  // them in message boxes; each case is handled here instead.
  wxLogNull quiet;
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeLimit;
  for (;;) {
    auto lock = std::make_unique<wxSingleInstanceChecker>();
    const bool readable =
        lock->Create(wxString::FromUTF8(places.lockName), wxString::FromUTF8(places.folder));
    if (readable && !lock->IsAnotherRunning()) {
      lock_ = std::move(lock);
      break;
    }
    lock.reset();
    if (readable && HandOver(places.socketPath, activationToken)) return Start::kHandedOver;
    if (!FileIsLocked(lockPath)) {
      // The checker judges by the process id in the file, which the system
      // may have given to another process since the program that wrote it
      // ended; the fcntl lock ends with its process for sure.
      if (unlink(lockPath.c_str()) != 0) {
        std::cerr << "Quillbay: runs without the one-instance guard: cannot remove " << lockPath
                  << ": " << std::strerror(errno) << '\n';
        return Start::kRun;
      }
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      std::cerr << "Quillbay is already running with these settings but does not answer.\n";
      return Start::kNoAnswer;
    }
    wxMilliSleep(kRetryMilliseconds);
  }
  onActivate_ = std::move(onActivate);
  auto server = std::make_unique<ActivationServer>(onActivate_);
  if (server->Create(wxString::FromUTF8(places.socketPath))) {
    server_ = std::move(server);
  } else {
    std::cerr << "Quillbay: later starts cannot reach this one: no socket at " << places.socketPath
              << '\n';
  }
  return Start::kRun;
}

std::string ActivationTokenOfThisStart() {
  for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    if (const char* token = std::getenv(variable); token && *token) return token;
  }
  return {};
}

}  // namespace quillbay
