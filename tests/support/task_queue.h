#pragma once
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace quillbay::test {

// The GUI thread's event loop for headless tests: other threads post tasks,
// the test's thread runs them while it waits for a condition.
class TaskQueue {
 public:
  void Post(std::function<void()> task) {
    {
      const std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    posted_.notify_one();
  }

  // A poster for the parts under test.
  std::function<void(std::function<void()>)> Poster() {
    return [this](std::function<void()> task) { Post(std::move(task)); };
  }

  // Runs posted tasks until `done` holds or `limit` has passed. Returns done().
  // `done` is looked at after every task and every few milliseconds, so it
  // may also watch things outside the queue.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return done();
      std::unique_lock lock(mutex_);
      const auto until = std::min(deadline, now + std::chrono::milliseconds(10));
      if (!posted_.wait_until(lock, until, [&] { return !tasks_.empty(); })) continue;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
    }
    return true;
  }

  // Runs whatever is posted within `span`, for things that must not happen.
  void RunFor(std::chrono::milliseconds span) {
    RunUntil([] { return false; }, span);
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace quillbay::test
