// The headless sender against the real PDS, with no display and the
// keyring of the test's own D-Bus session: a Bluesky post scheduled a few
// seconds ahead goes out once, though two senders start at its time, and
// what came of it is in the history for the window.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "browser/website_data.h"
#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_network.h"
#include "pds_support.h"
#include "publishing/post_history.h"
#include "publishing/scheduled_posts.h"
#include "support/test_environment.h"

namespace quillbay {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void LockTheKeyring() {
  GError* error = nullptr;
  SecretService* service =
      secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
  ASSERT_TRUE(service);
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_TRUE(collection);
  GList* objects = g_list_append(nullptr, collection);
  ASSERT_EQ(secret_service_lock_sync(service, objects, nullptr, nullptr, &error), 1);
  g_list_free(objects);
  ASSERT_TRUE(secret_collection_get_locked(collection));
  g_object_unref(collection);
  g_object_unref(service);
}

TEST(SendDuePds, APostScheduledAheadGoesOnceThoughTwoSendersStartAtItsTime) {
  CurlExchanger http;
  KeyringSecretStore keyring;
  const std::string server = test::PdsAddress();
  const test::PdsAccount account = test::MakeAccount("due");
  ConnectBlueskyAccount(http, keyring, server, account.handle, account.appPassword);
  const std::string folder = test::SenderFolder();

  const WebsiteDataPlaces places = PrepareWebsiteDataPlaces();
  ASSERT_FALSE(places.dataFolder.empty());
  std::string setAside;
  auto history = PostHistory::Open(places.dataFolder + "/history.sqlite", &setAside);
  ASSERT_TRUE(history);
  ScheduledPosts scheduled(*history);
  const auto now = std::chrono::system_clock::now();
  const std::int64_t due = std::chrono::system_clock::to_time_t(now) + 3;
  const PostTexts texts{server + "/article/scheduled", "Запланированный пост",
                        "Уходит в своё время, когда окна нет", "расписание"};
  const BlueskyNetwork bluesky;
  const auto id = scheduled.Schedule(bluesky, {server, account.handle}, texts, {}, due,
                                     LateSending::kAsk, std::chrono::system_clock::to_time_t(now));
  EXPECT_TRUE(test::ListPosts(account.did).empty());

  // The timer's moment.
  std::this_thread::sleep_until(std::chrono::system_clock::from_time_t(due));
  const pid_t first = test::StartSender(QB_SEND_DUE, folder, folder + "/first.out");
  const pid_t second = test::StartSender(QB_SEND_DUE, folder, folder + "/second.out");
  test::WaitForSender(first);
  test::WaitForSender(second);
  const std::string said = Slurp(folder + "/first.out") + Slurp(folder + "/second.out");
  EXPECT_NE(said.find("sent 1,"), std::string::npos) << said;
  EXPECT_NE(said.find("sent 0,"), std::string::npos) << said;

  const auto posts = test::ListPosts(account.did);
  ASSERT_EQ(posts.size(), 1u) << posts.dump();
  const std::string text = posts[0]["value"].value("text", "");
  EXPECT_NE(text.find("Запланированный пост"), std::string::npos) << text;
  const auto post = scheduled.Get(id);
  ASSERT_TRUE(post);
  EXPECT_EQ(post->state, ScheduledState::kPosted);
  // The record is under the key made when the post was scheduled.
  const std::string uri = posts[0].value("uri", "");
  EXPECT_EQ(uri.substr(uri.rfind('/') + 1), post->key);
  const ServiceOutcome outcome = history->LatestForAddress(texts.url).at("bluesky");
  EXPECT_EQ(outcome.state, OutcomeState::kPosted);
  EXPECT_EQ(outcome.link, "https://bsky.app/profile/" + account.handle + "/post/" + post->key);
  // Nothing is left scheduled, so no timer was written.
  EXPECT_FALSE(std::ifstream(test::TestHome() + "/.config/systemd/user/quillbay-send-due.timer"));
}

// The keyring locked when the timer starts the sender: nothing is claimed
// or sent, and the post waits with why for the window's next start.
TEST(SendDuePds, WithTheKeyringLockedNothingIsSentAndThePostWaitsWithWhy) {
  CurlExchanger http;
  KeyringSecretStore keyring;
  const std::string server = test::PdsAddress();
  const test::PdsAccount account = test::MakeAccount("locked");
  ConnectBlueskyAccount(http, keyring, server, account.handle, account.appPassword);
  const std::string folder = test::SenderFolder();
  const WebsiteDataPlaces places = PrepareWebsiteDataPlaces();
  std::string setAside;
  auto history = PostHistory::Open(places.dataFolder + "/history.sqlite", &setAside);
  ASSERT_TRUE(history);
  ScheduledPosts scheduled(*history);
  const std::int64_t now = std::time(nullptr);
  const PostTexts texts{server + "/article/locked", "Пост при запертой связке", "", ""};
  const BlueskyNetwork bluesky;
  const auto id = scheduled.Schedule(bluesky, {server, account.handle}, texts, {}, now - 1,
                                     LateSending::kAsk, now - 60);
  LockTheKeyring();

  test::WaitForSender(test::StartSender(QB_SEND_DUE, folder, folder + "/out"));
  const std::string said = Slurp(folder + "/out");
  EXPECT_NE(said.find("waiting for the keyring 1"), std::string::npos) << said;
  EXPECT_TRUE(test::ListPosts(account.did).empty());
  const auto post = scheduled.Get(id);
  ASSERT_TRUE(post);
  EXPECT_EQ(post->state, ScheduledState::kScheduled);
  EXPECT_NE(post->note.find("связка ключей рабочего стола была заблокирована"), std::string::npos)
      << post->note;
  // Not even claimed: the history has no "sending" for it.
  EXPECT_TRUE(history->LatestForAddress(texts.url).empty());
}

}  // namespace
}  // namespace quillbay
