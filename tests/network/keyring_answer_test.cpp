// The keyring store against a Secret Service that does not answer: the
// test's own gnome-keyring-daemon stopped (SIGSTOP) while its name stays on
// the bus, so every message to it waits. Each call gives up within its
// limit, and the program's end gives up a call under way at once.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "adverts/curl_library.h"
#include "network/stopped_keyring.h"
#include "publishing/secret_store.h"

namespace quillbay::test {
namespace {

using Why = SecretStoreUnavailable::Why;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kAccount = "a.test https://pds.example";

// What a call threw, and how long it took.
struct Outcome {
  bool threw = false;
  Why why = Why::kNoService;
  std::string detail;
  milliseconds took{};
};

Outcome Timed(const std::function<void()>& call) {
  Outcome outcome;
  const auto start = steady_clock::now();
  try {
    call();
  } catch (const SecretStoreUnavailable& e) {
    outcome = {true, e.why(), e.what(), {}};
  }
  outcome.took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
  return outcome;
}

TEST(KeyringNotAnswering, EachCallGivesUpWithinItsLimitAndTheStoreWorksOnAfterwards) {
  KeyringSecretStore keyring(milliseconds(700));
  keyring.Store("bluesky", kAccount, "label", "kept before");
  {
    const StoppedKeyring stopped;
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"store", [&] { keyring.Store("bluesky", kAccount, "label", "x"); }},
        {"look up", [&] { keyring.Lookup("bluesky", kAccount); }},
        {"remove", [&] { keyring.Remove("bluesky", kAccount); }}};
    for (const auto& [what, call] : calls) {
      const Outcome outcome = Timed(call);
      ASSERT_TRUE(outcome.threw) << what << ": a stopped keyring answered";
      EXPECT_EQ(outcome.why, Why::kNoAnswer) << what << ": " << outcome.detail;
      // It waited for the daemon up to the limit, and not much longer: D-Bus
      // alone would have waited 25 s.
      EXPECT_GE(outcome.took, milliseconds(600)) << what << ": " << outcome.detail;
      EXPECT_LT(outcome.took, milliseconds(5000)) << what;
    }
  }
  EXPECT_EQ(keyring.Lookup("bluesky", kAccount), "kept before");
  keyring.Remove("bluesky", kAccount);
  EXPECT_EQ(KeyringCallsUnderWay(), 0u);
}

// Ends the calls for the rest of this test program: it runs in a process of
// its own.
TEST(KeyringNotAnsweringAtTheEnd, TheEndOfTheWorkersEndsACallUnderWayAndAnyLaterOne) {
  auto keyring = std::make_shared<KeyringSecretStore>(std::chrono::minutes(5));
  keyring->Lookup("bluesky", kAccount);  // the service is found while it answers
  const StoppedKeyring stopped;
  // Shared with the worker, which may outlive a failed test.
  auto answered = std::make_shared<std::promise<Outcome>>();
  std::future<Outcome> outcome = answered->get_future();
  ASSERT_TRUE(StartCurlWorker([keyring, answered] {
    answered->set_value(Timed([&] { keyring->Lookup("bluesky", kAccount); }));
  }));
  const auto until = steady_clock::now() + std::chrono::seconds(10);
  while (KeyringCallsUnderWay() == 0 && steady_clock::now() < until)
    std::this_thread::sleep_for(milliseconds(5));
  ASSERT_EQ(KeyringCallsUnderWay(), 1u) << "the worker's call began";
  ASSERT_EQ(outcome.wait_for(milliseconds(300)), std::future_status::timeout)
      << "a stopped keyring answered";

  EndKeyringCalls();
  ASSERT_EQ(outcome.wait_for(std::chrono::seconds(2)), std::future_status::ready)
      << "the call under way went on after the end";
  const Outcome ended = outcome.get();
  EXPECT_TRUE(ended.threw);
  EXPECT_EQ(ended.why, Why::kNoAnswer) << ended.detail;
  const Outcome later = Timed([&] { keyring->Lookup("bluesky", kAccount); });
  EXPECT_TRUE(later.threw);
  EXPECT_EQ(later.why, Why::kNoAnswer) << later.detail;
  EXPECT_LT(later.took, milliseconds(100)) << "a later call waits for nothing";
}

}  // namespace
}  // namespace quillbay::test
