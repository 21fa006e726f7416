#include "publishing/secret_store.h"

#include <libsecret/secret.h>

#include <memory>

#include "common/product.h"
#include "publishing/keyring_call.h"

namespace quillbay {
namespace {

const SecretSchema* Schema() {
  static const SecretSchema schema = {kDesktopId,
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Object = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};

struct ItemsFree {
  void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};

std::string Message(GError* error) { return error && error->message ? error->message : "unknown"; }

[[noreturn]] void Unavailable(SecretStoreUnavailable::Why why, const std::string& detail) {
  throw SecretStoreUnavailable(why, detail);
}

// The service, or SecretStoreUnavailable.
Object<SecretService> Service(const KeyringCall& call) {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, call.Cancellable(), &error);
  const std::unique_ptr<GError, ErrorFree> owned(error);
  Object<SecretService> held(service);
  call.ThrowIfCancelled();
  if (!service)
    Unavailable(SecretStoreUnavailable::Why::kNoService, "no Secret Service: " + Message(error));
  return held;
}

// The object's "Locked" property as the service says it now: the proxy's
// cached copy follows the service's signals only while a main loop runs.
bool LockedNow(gpointer object, const char* interface, const KeyringCall& call) {
  auto* proxy = G_DBUS_PROXY(object);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      g_dbus_proxy_get_connection(proxy), g_dbus_proxy_get_name(proxy),
      g_dbus_proxy_get_object_path(proxy), "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", interface, "Locked"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
      10000, call.Cancellable(), &error);
  const std::unique_ptr<GError, ErrorFree> owned(error);
  const std::unique_ptr<GVariant, VariantUnref> heldReply(reply);
  call.ThrowIfCancelled();
  if (!reply) return true;  // unknown counts as locked: nothing is risked
  GVariant* boxed = nullptr;
  g_variant_get(reply, "(v)", &boxed);
  const bool locked =
      g_variant_is_of_type(boxed, G_VARIANT_TYPE_BOOLEAN) ? g_variant_get_boolean(boxed) : true;
  g_variant_unref(boxed);
  return locked;
}

// The default collection, checked to be there and unlocked, so that no call
// below leads the service to ask the user for the keyring's password.
void RequireUnlockedDefault(SecretService* service, const KeyringCall& call) {
  GError* error = nullptr;
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, call.Cancellable(), &error);
  const std::unique_ptr<GError, ErrorFree> owned(error);
  const Object<SecretCollection> held(collection);
  call.ThrowIfCancelled();
  if (!collection)
    Unavailable(SecretStoreUnavailable::Why::kNoService,
                error ? "the Secret Service did not answer: " + Message(error)
                      : "the Secret Service has no default keyring");
  if (LockedNow(collection, "org.freedesktop.Secret.Collection", call))
    Unavailable(SecretStoreUnavailable::Why::kLocked, "the keyring is locked");
}

GHashTable* Attributes(const std::string& service, const std::string& account) {
  return secret_attributes_build(Schema(), "service", service.c_str(), "account", account.c_str(),
                                 nullptr);
}

struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

}  // namespace

const char* SecretSchemaName() { return Schema()->name; }

KeyringSecretStore::KeyringSecretStore(std::chrono::milliseconds answerLimit)
    : answerLimit_(answerLimit) {}

void KeyringSecretStore::Store(std::string_view service, std::string_view account,
                               std::string_view label, std::string_view secret) {
  const KeyringCall call(answerLimit_);
  const auto secretService = Service(call);
  RequireUnlockedDefault(secretService.get(), call);
  const std::unique_ptr<GHashTable, HashTableUnref> attributes(
      Attributes(std::string(service), std::string(account)));
  const std::string text(secret);
  SecretValue* value =
      secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain");
  GError* error = nullptr;
  const gboolean stored = secret_service_store_sync(
      secretService.get(), Schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
      std::string(label).c_str(), value, call.Cancellable(), &error);
  secret_value_unref(value);
  const std::unique_ptr<GError, ErrorFree> owned(error);
  call.ThrowIfCancelled();
  if (!stored)
    Unavailable(SecretStoreUnavailable::Why::kNoService,
                "the Secret Service did not keep the secret: " + Message(error));
}

std::optional<std::string> KeyringSecretStore::Lookup(std::string_view service,
                                                      std::string_view account) {
  const KeyringCall call(answerLimit_);
  const auto secretService = Service(call);
  const std::unique_ptr<GHashTable, HashTableUnref> attributes(
      Attributes(std::string(service), std::string(account)));
  GError* error = nullptr;
  // Without SECRET_SEARCH_UNLOCK a locked item comes back without its
  // secret rather than with a prompt.
  GList* items = secret_service_search_sync(
      secretService.get(), Schema(), attributes.get(),
      static_cast<SecretSearchFlags>(SECRET_SEARCH_LOAD_SECRETS), call.Cancellable(), &error);
  const std::unique_ptr<GError, ErrorFree> owned(error);
  const std::unique_ptr<GList, ItemsFree> heldItems(items);
  call.ThrowIfCancelled();
  if (error)
    Unavailable(SecretStoreUnavailable::Why::kNoService,
                "the Secret Service did not answer: " + Message(error));
  std::optional<std::string> found;
  bool locked = false;
  for (GList* it = items; it != nullptr; it = it->next) {
    auto* item = static_cast<SecretItem*>(it->data);
    if (LockedNow(item, "org.freedesktop.Secret.Item", call)) {
      locked = true;
      continue;
    }
    SecretValue* value = secret_item_get_secret(item);
    if (value && !found) {
      gsize length = 0;
      const gchar* bytes = secret_value_get(value, &length);
      found = std::string(bytes, length);
    }
    if (value) secret_value_unref(value);
  }
  if (!found && locked) Unavailable(SecretStoreUnavailable::Why::kLocked, "the keyring is locked");
  return found;
}

void KeyringSecretStore::RequireUsable() {
  const KeyringCall call(answerLimit_);
  const auto secretService = Service(call);
  RequireUnlockedDefault(secretService.get(), call);
}

void KeyringSecretStore::Remove(std::string_view service, std::string_view account) {
  const KeyringCall call(answerLimit_);
  const auto secretService = Service(call);
  RequireUnlockedDefault(secretService.get(), call);
  const std::unique_ptr<GHashTable, HashTableUnref> attributes(
      Attributes(std::string(service), std::string(account)));
  GError* error = nullptr;
  secret_service_clear_sync(secretService.get(), Schema(), attributes.get(), call.Cancellable(),
                            &error);
  const std::unique_ptr<GError, ErrorFree> owned(error);
  call.ThrowIfCancelled();
  if (error)
    Unavailable(SecretStoreUnavailable::Why::kNoService,
                "the Secret Service did not remove the secret: " + Message(error));
}

}  // namespace quillbay
