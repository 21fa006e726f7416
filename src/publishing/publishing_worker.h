#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adverts/http_client.h"
#include "publishing/http_exchange.h"

namespace quillbay {

// Runs blocking publishing work (XRPC calls, image fetches, the keyring) on
// a worker thread of the program's HTTP set-up and hands what it makes to
// the GUI thread by `post`. The GUI thread never waits: when the worker
// object goes, the work under way is abandoned, its exchanges stop within
// about a second and its result is dropped.
class PublishingWorker {
 public:
  // Runs on the worker with an exchanger of its own; returns what is to run
  // on the GUI thread afterwards. It must not throw: each job turns its own
  // failures into the notice it hands back.
  using Work = std::function<std::function<void()>(HttpExchanger&)>;

  explicit PublishingWorker(GuiThreadPoster post);
  ~PublishingWorker();
  PublishingWorker(const PublishingWorker&) = delete;
  PublishingWorker& operator=(const PublishingWorker&) = delete;

  void Run(Work work);

  // Jobs whose result has not reached the GUI thread yet.
  std::size_t UnderWay() const;

 private:
  struct Job;
  GuiThreadPoster post_;
  std::vector<std::shared_ptr<Job>> jobs_;
};

// Removes a network's kept secret on the worker (the keyring may take its
// time, or be locked): `forget` runs there. When it fails, `tell` gets why
// on the GUI thread, while `alive` lives: "<secret> не удалён из связки
// ключей: …", with `left` ("пароль остался в ней") for a keyring that could
// not be reached; a failure not foreseen is said without its English text,
// which goes to standard error.
void ForgetSecret(PublishingWorker& worker, std::weak_ptr<bool> alive, std::function<void()> forget,
                  std::string secret, std::string left,
                  std::function<void(const std::string&)> tell);

}  // namespace quillbay
