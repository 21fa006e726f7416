#include "adverts/curl_library.h"

#include <curl/curl.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quillbay {
namespace {

class CurlLibrary {
 public:
  // curl_global_init is not thread-safe; the function-local static that
  // holds this object makes it run once.
  CurlLibrary() : ready_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}

  // At the program's end: every worker has been asked to stop by then (its
  // client is gone) and ends within about a second.
  ~CurlLibrary() {
    std::list<Worker> workers;
    std::vector<std::function<void()>> stops;
    {
      const std::lock_guard lock(mutex_);
      workers.swap(workers_);
      stops.swap(stops_);
    }
    for (const auto& stop : stops) stop();
    for (Worker& worker : workers)
      if (worker.thread.joinable()) worker.thread.join();
    if (ready_) curl_global_cleanup();
  }

  bool Ready() const { return ready_; }

  std::size_t Running() {
    const std::lock_guard lock(mutex_);
    std::size_t running = 0;
    for (const Worker& worker : workers_)
      if (!worker.finished->load()) ++running;
    return running;
  }

  void BeforeJoining(std::function<void()> stop) {
    const std::lock_guard lock(mutex_);
    stops_.push_back(std::move(stop));
  }

  bool Start(std::function<void()> work) {
    const std::lock_guard lock(mutex_);
    // Those that have finished are joined now, which takes no time.
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->finished->load()) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    try {
      std::thread thread([work = std::move(work), finished] {
        work();
        finished->store(true);
      });
      workers_.push_back({std::move(thread), std::move(finished)});
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  const bool ready_;
  std::mutex mutex_;
  std::list<Worker> workers_;
  std::vector<std::function<void()>> stops_;
};

CurlLibrary& Library() {
  static CurlLibrary library;
  return library;
}

}  // namespace

bool UseCurlLibrary() { return Library().Ready(); }

bool StartCurlWorker(std::function<void()> work) { return Library().Start(std::move(work)); }

void BeforeCurlWorkersJoined(std::function<void()> stop) {
  Library().BeforeJoining(std::move(stop));
}

std::size_t CurlWorkersRunning() { return Library().Running(); }

}  // namespace quillbay
