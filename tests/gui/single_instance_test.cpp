// The one-program guard as the program wires it into the event loop: a later
// start is answered from the loop the running program runs, and a start
// whose program does not serve its socket gives up in time. The program's
// own starts are checked in program_processes.sh and
// second_start_hands_over.sh.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "instance/instance_claim.h"
#include "instance/instance_places.h"
#include "instance/single_instance_ui.h"
#include "support/gui_support.h"

namespace quillbay::test {
namespace {

// A later start, run on a thread of its own as it would run in its own
// process, and left behind if it blocks, so that a hang fails the test. A
// start that runs comes back with its guard, which holds the folder.
struct LaterOutcome {
  SingleInstance::Start start;
  std::shared_ptr<SingleInstance> guard;
};
std::shared_future<LaterOutcome> LaterStart(const std::string& folder, const std::string& token) {
  auto start = std::make_shared<std::promise<LaterOutcome>>();
  std::shared_future<LaterOutcome> result = start->get_future().share();
  std::thread([start, folder, token] {
    auto guard = std::make_shared<SingleInstance>();
    const SingleInstance::Start outcome =
        guard->Claim(folder, token, [](const std::string&) { return true; });
    start->set_value({outcome, outcome == SingleInstance::Start::kRun ? guard : nullptr});
  }).detach();
  return result;
}

TEST(SingleInstanceTest, ALaterStartIsAnsweredFromTheEventLoop) {
  const std::string folder = "/settings/answered";
  SingleInstance running;
  std::vector<std::string> tokens;
  ASSERT_EQ(running.Claim(folder, "",
                          [&](const std::string& token) {
                            tokens.push_back(token);
                            return true;
                          }),
            SingleInstance::Start::kRun);
  auto later = LaterStart(folder, "launcher_TIME7");
  ASSERT_TRUE(PumpUntil(
      [&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(later.get().start, SingleInstance::Start::kHandedOver);
  EXPECT_EQ(tokens, std::vector<std::string>{"launcher_TIME7"});
}

// The program holds the folder and its socket but does not serve it (as when
// stopped with SIGSTOP): the later start gives up within its time limit.
TEST(SingleInstanceTest, AStartGivesUpOnAProgramThatDoesNotAnswer) {
  const std::string folder = "/settings/silent";
  const InstancePlaces places = FindInstancePlaces(folder);
  ASSERT_FALSE(places.folder.empty()) << places.problem;
  std::unique_ptr<InstanceLock> lock;
  std::string problem;
  ASSERT_EQ(InstanceLock::Claim(places.folder + "/" + places.lockName, lock, problem),
            InstanceLock::Outcome::kClaimed)
      << problem;
  const auto silent = HandOverListener::Listen(places.socketPath, problem);
  ASSERT_TRUE(silent) << problem;
  auto later = LaterStart(folder, "");
  ASSERT_EQ(later.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the later start is still waiting";
  EXPECT_EQ(later.get().start, SingleInstance::Start::kNoAnswer);
  // Once the program has let the folder go, a start runs and takes the
  // socket's place.
  lock.reset();
  auto next = LaterStart(folder, "");
  ASSERT_EQ(next.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(next.get().start, SingleInstance::Start::kRun);
}

}  // namespace
}  // namespace quillbay::test
