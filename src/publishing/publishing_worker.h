#pragma once
#include <functional>
#include <memory>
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

}  // namespace quillbay
