#pragma once
// The contract every network the program posts to through an API keeps,
// proved the same way against each network's own server: a driver per
// network starts its server, connects an account the network's own way and
// offers the faults (a lost answer, a wrong or revoked secret, a 429). A
// network in the registry is held to every case once it has a driver.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "publishing/network.h"

namespace quillbay::test {

class NetworkDriver {
 public:
  virtual ~NetworkDriver() = default;
  virtual const Network& network() const = 0;
  virtual HttpExchanger& http() = 0;
  virtual SecretStore& secrets() = 0;

  // An account connected the network's own way, its secret in the keyring.
  virtual NetworkAccount Connect() = 0;
  // A connection made with a secret the server does not take: its error.
  virtual NetworkError ConnectWithWrongSecret() = 0;
  // Whether the keyring holds a secret for the wrongly connected account.
  virtual bool WrongSecretKept() = 0;
  // Whether the keyring holds the account's secret.
  virtual bool SecretKept(const NetworkAccount& account) = 0;

  // The post of the texts as the network makes it for this account.
  virtual NetworkPost MakePost(const NetworkAccount& account, const PostTexts& texts) = 0;
  // The post of a text the user wrote in place of the template's.
  virtual NetworkPost MakeEditedPost(const NetworkAccount& account, const PostTexts& texts,
                                     const std::string& text) = 0;
  // The texts (exactly as the server stored them) of every post the account
  // holds on the server, oldest first.
  virtual std::vector<std::string> StoredTexts(const NetworkAccount& account) = 0;
  // What the server itself counted of the latest post, where it tells.
  virtual std::optional<std::size_t> ServerCount(const NetworkAccount&) { return std::nullopt; }
  // The link of the latest post as the server gives it.
  virtual std::string LatestLink(const NetworkAccount& account) = 0;

  // The next post reaches the server and is made, but its answer is lost.
  virtual void LoseNextAnswer() = 0;
  // The account's kept secret stops working on the server.
  virtual void RevokeSecret(const NetworkAccount& account) = 0;
  // The next request of the post is answered 429 until `until`, or with the
  // network's own rate limit where its server names no time.
  virtual void LimitNext(std::chrono::system_clock::time_point until) = 0;
  // The network's rate limit says until when.
  virtual bool LimitSaysUntil() const { return true; }
};

using DriverMaker = std::function<std::unique_ptr<NetworkDriver>()>;

// The drivers linked into this test program, by network id.
std::map<std::string, DriverMaker>& Drivers();

struct DriverRegistration {
  DriverRegistration(const std::string& id, DriverMaker make) { Drivers()[id] = std::move(make); }
};

// The ids of the registry's networks that have a driver in this program.
std::vector<std::string> DrivenNetworks();

}  // namespace quillbay::test
