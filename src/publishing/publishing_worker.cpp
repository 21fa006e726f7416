#include "publishing/publishing_worker.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>

#include "adverts/curl_library.h"
#include "publishing/network_notices.h"
#include "publishing/secret_store.h"

namespace quillbay {

// Shared by the GUI thread and one worker; whichever lets go last frees it.
struct PublishingWorker::Job {
  CurlExchanger http;
  std::mutex posting;  // held while the worker posts, and while abandoning
  bool abandoned = false;
  bool delivered = false;  // touched on the GUI thread only
};

PublishingWorker::PublishingWorker(GuiThreadPoster post) : post_(std::move(post)) {}

PublishingWorker::~PublishingWorker() {
  for (const auto& job : jobs_) {
    {
      const std::lock_guard lock(job->posting);
      job->abandoned = true;
    }
    job->http.Abandon();
  }
}

std::size_t PublishingWorker::UnderWay() const {
  return static_cast<std::size_t>(
      std::count_if(jobs_.begin(), jobs_.end(), [](const auto& job) { return !job->delivered; }));
}

void PublishingWorker::Run(Work work) {
  auto job = std::make_shared<Job>();
  std::erase_if(jobs_, [](const auto& j) { return j->delivered; });
  jobs_.push_back(job);
  auto task = [job, work = std::move(work), post = post_] {
    std::function<void()> then;
    try {
      then = work(job->http);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "publishing: a job failed unhandled: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "publishing: a job failed unhandled\n");
    }
    const std::lock_guard lock(job->posting);
    if (job->abandoned) return;
    post([job, then = std::move(then)] {
      if (job->abandoned) return;
      job->delivered = true;
      if (then) then();
    });
  };
  if (!StartCurlWorker(std::move(task))) {
    std::fprintf(stderr, "publishing: no thread for a job\n");
    job->delivered = true;
  }
}

void ForgetSecret(PublishingWorker& worker, std::weak_ptr<bool> alive, std::function<void()> forget,
                  std::string secret, std::string left,
                  std::function<void(const std::string&)> tell) {
  worker.Run([alive = std::move(alive), forget = std::move(forget), secret = std::move(secret),
              left = std::move(left),
              tell = std::move(tell)](HttpExchanger&) -> std::function<void()> {
    std::string notice = secret + " не удалён из связки ключей: ";
    try {
      forget();
      return {};
    } catch (const SecretStoreUnavailable& e) {
      notice += KeyringNotice(e, left) + ".";
    } catch (const std::exception& e) {
      notice = UnexpectedFailureNotice(secret + " не удалён из связки ключей",
                                       "Удалите его в программе связки ключей рабочего стола "
                                       "(например, «Пароли и ключи»).",
                                       e);
    }
    return [alive, tell, notice] {
      if (!alive.expired()) tell(notice);
    };
  });
}

}  // namespace quillbay
