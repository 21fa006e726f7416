#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/app_error.h"

// Secrets (an app password, session tokens) kept in the desktop's Secret
// Service, found by the service they belong to and the account's name.
namespace quillbay {

// No Secret Service, its keyring is locked, or it did not answer in time:
// nothing is kept.
class SecretStoreUnavailable : public AppError {
 public:
  enum class Why { kNoService, kLocked, kNoAnswer };
  SecretStoreUnavailable(Why why, const std::string& detail) : AppError(detail), why_(why) {}
  Why why() const { return why_; }

 private:
  Why why_;
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // Each call blocks on the desktop's service: not for the GUI thread. All
  // throw SecretStoreUnavailable when nothing can be kept or read.
  virtual void Store(std::string_view service, std::string_view account, std::string_view label,
                     std::string_view secret) = 0;
  virtual std::optional<std::string> Lookup(std::string_view service, std::string_view account) = 0;
  virtual void Remove(std::string_view service, std::string_view account) = 0;
  // Throws SecretStoreUnavailable unless secrets could be read now (the
  // service answers and its default keyring is unlocked): for a sender that
  // must know before it takes a post from the others.
  virtual void RequireUsable() {}
};

// The Secret Service through libsecret: items of the schema named after the
// program's desktop id, with the attributes "service" and "account", in the
// default collection. A locked keyring is reported, never unlocked with a
// prompt from here. Each call gives up after `answerLimit` (a stopped or
// hung daemon would otherwise hold it for D-Bus's 25 s per message), and
// every call under way gives up when the program's worker threads are
// ended (the end waits for them).
class KeyringSecretStore : public SecretStore {
 public:
  explicit KeyringSecretStore(std::chrono::milliseconds answerLimit = std::chrono::seconds(10));
  void Store(std::string_view service, std::string_view account, std::string_view label,
             std::string_view secret) override;
  std::optional<std::string> Lookup(std::string_view service, std::string_view account) override;
  void Remove(std::string_view service, std::string_view account) override;
  void RequireUsable() override;

 private:
  std::chrono::milliseconds answerLimit_;
};

// Makes every keyring call under way in the program give up at once, and
// every later one fail at once (kNoAnswer): for the program's end.
void EndKeyringCalls();

// How many keyring calls are under way in the program now.
std::size_t KeyringCallsUnderWay();

// The schema's name.
const char* SecretSchemaName();

}  // namespace quillbay
