#pragma once
#include <atomic>
#include <stdexcept>
#include <string>

#include "publishing/secret_store.h"

namespace quillbay::test {

// A keyring whose every call fails with an exception the program does not
// foresee, its text in English as a library's would be: "boom".
class FailingSecretStore : public SecretStore {
 public:
  void Store(std::string_view, std::string_view, std::string_view, std::string_view) override {
    Fail();
  }
  std::optional<std::string> Lookup(std::string_view, std::string_view) override { Fail(); }
  void Remove(std::string_view, std::string_view) override { Fail(); }

  // Calls that reached the store, from any thread.
  int Calls() const { return calls_; }

 private:
  [[noreturn]] void Fail() {
    ++calls_;
    throw std::runtime_error("boom");
  }
  std::atomic<int> calls_{0};
};

// How many of the store's failures `errors` (standard error) tells of.
inline std::size_t FailuresTold(const std::string& errors) {
  std::size_t told = 0;
  for (std::size_t at = errors.find("boom"); at != std::string::npos;
       at = errors.find("boom", at + 1))
    ++told;
  return told;
}

}  // namespace quillbay::test
