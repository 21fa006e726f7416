// The publishing worker with the test's thread as the GUI thread: a job
// runs on a thread of its own and its answer on the queue; a worker that
// goes while its job runs, or as it ends, drops that answer. Run under ThreadSanitizer
// (./test --tsan) these also check the hand-over between the threads.
#include "publishing/publishing_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

#include "adverts/curl_library.h"
#include "support/task_queue.h"

namespace quillbay {
namespace {

using std::chrono::milliseconds;

TEST(PublishingWorker, AJobRunsOffTheCallingThreadAndItsAnswerOnTheCallingThread) {
  test::TaskQueue gui;
  PublishingWorker worker(gui.Poster());
  const auto callingThread = std::this_thread::get_id();
  std::thread::id jobThread, answerThread;
  int made = 0;
  worker.Run([&](HttpExchanger&) -> std::function<void()> {
    jobThread = std::this_thread::get_id();
    made = 42;
    return [&] { answerThread = std::this_thread::get_id(); };
  });
  EXPECT_EQ(worker.UnderWay(), 1u);
  ASSERT_TRUE(gui.RunUntil([&] { return worker.UnderWay() == 0; }));
  EXPECT_NE(jobThread, callingThread);
  EXPECT_EQ(answerThread, callingThread);
  EXPECT_EQ(made, 42) << "what the job made is seen by its answer";
}

TEST(PublishingWorker, AWorkerThatGoesWhileItsJobRunsDropsTheAnswer) {
  test::TaskQueue gui;
  std::promise<void> started, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> returned = false;
  bool answered = false;
  {
    PublishingWorker worker(gui.Poster());
    worker.Run([&, released](HttpExchanger&) -> std::function<void()> {
      started.set_value();
      released.wait();
      returned = true;
      return [&] { answered = true; };
    });
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }
  release.set_value();
  ASSERT_TRUE(gui.RunUntil([&] { return returned && CurlWorkersRunning() == 0; }))
      << "the job ended";
  gui.RunFor(milliseconds(50));
  EXPECT_FALSE(answered);
}

// The job's end and the worker's going race each other, with nothing else
// ordering them: whichever comes first, the answer never runs.
TEST(PublishingWorker, AJobThatEndsAsItsWorkerGoesNeverAnswers) {
  test::TaskQueue gui;
  std::atomic<int> ran = 0;
  int answered = 0;
  for (int round = 0; round < 20; ++round) {
    PublishingWorker worker(gui.Poster());
    worker.Run([&](HttpExchanger&) -> std::function<void()> {
      ++ran;
      return [&] { ++answered; };
    });
  }
  ASSERT_TRUE(gui.RunUntil([&] { return ran == 20 && CurlWorkersRunning() == 0; }))
      << "every job ran";
  gui.RunFor(milliseconds(50));
  EXPECT_EQ(answered, 0);
}

}  // namespace
}  // namespace quillbay
