// The keyring store against a real Secret Service (gnome-keyring-daemon in
// the test's own D-Bus session), a locked one, and none at all.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <functional>
#include <utility>

#include "publishing/secret_store.h"

namespace quillbay {
namespace {

using Why = SecretStoreUnavailable::Why;

TEST(Keyring, KeepsFindsAndRemovesASecretByServiceAndAccount) {
  KeyringSecretStore keyring;
  keyring.RequireUsable();
  keyring.Store("bluesky", "a.test https://pds.example", "label", "секрет 1");
  keyring.Store("bluesky", "b.test https://pds.example", "label", "secret 2");
  EXPECT_EQ(keyring.Lookup("bluesky", "a.test https://pds.example"), "секрет 1");
  EXPECT_EQ(keyring.Lookup("bluesky", "b.test https://pds.example"), "secret 2");
  EXPECT_FALSE(keyring.Lookup("mastodon", "a.test https://pds.example"));
  keyring.Store("bluesky", "a.test https://pds.example", "label", "replaced");
  EXPECT_EQ(keyring.Lookup("bluesky", "a.test https://pds.example"), "replaced");
  keyring.Remove("bluesky", "a.test https://pds.example");
  EXPECT_FALSE(keyring.Lookup("bluesky", "a.test https://pds.example"));
  EXPECT_EQ(keyring.Lookup("bluesky", "b.test https://pds.example"), "secret 2");
  keyring.Remove("bluesky", "b.test https://pds.example");
  EXPECT_STREQ(SecretSchemaName(), "ru.quillbay.Quillbay");
}

// Runs last in its own process: the keyring stays locked.
TEST(KeyringLocked, ALockedKeyringIsToldAndNeverPromptedFor) {
  KeyringSecretStore keyring;
  keyring.Store("bluesky", "c.test https://pds.example", "label", "before the lock");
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

  const std::pair<const char*, std::function<void()>> calls[] = {
      {"store", [&] { keyring.Store("bluesky", "d.test https://pds.example", "label", "x"); }},
      {"look up", [&] { keyring.Lookup("bluesky", "c.test https://pds.example"); }},
      {"remove", [&] { keyring.Remove("bluesky", "c.test https://pds.example"); }},
      {"ask whether it can be used", [&] { keyring.RequireUsable(); }}};
  for (const auto& [what, call] : calls) {
    try {
      call();
      ADD_FAILURE() << what << ": a locked keyring was used";
    } catch (const SecretStoreUnavailable& e) {
      EXPECT_EQ(e.why(), Why::kLocked) << what << ": " << e.what();
    }
  }
}

TEST(KeyringMissing, NoSecretServiceIsToldForEveryCall) {
  KeyringSecretStore keyring;
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { keyring.Store("bluesky", "e.test https://pds.example", "label", "x"); },
           [&] { keyring.Lookup("bluesky", "e.test https://pds.example"); },
           [&] { keyring.Remove("bluesky", "e.test https://pds.example"); },
           [&] { keyring.RequireUsable(); }}) {
    try {
      call();
      ADD_FAILURE() << "a Secret Service answered";
    } catch (const SecretStoreUnavailable& e) {
      EXPECT_EQ(e.why(), Why::kNoService) << e.what();
    }
  }
}

}  // namespace
}  // namespace quillbay
