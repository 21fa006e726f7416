// The contract's driver for Bluesky, against the reference PDS the pds
// group started, through the proxy that drops or limits its answers.
#include <gtest/gtest.h>

#include "contract/network_contract.h"
#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_network.h"
#include "networks/registry.h"
#include "pds/pds_support.h"
#include "support/fixture_server.h"
#include "support/shipped_service.h"

namespace quillbay::test {
namespace {

using nlohmann::json;

class BlueskyDriver : public NetworkDriver {
 public:
  ~BlueskyDriver() override {
    for (const std::string& handle : handles_) DisconnectBlueskyAccount(keyring_, server_, handle);
  }
  const Network& network() const override { return *NetworkOf(kBlueskyServiceId); }
  HttpExchanger& http() override { return http_; }
  SecretStore& secrets() override { return keyring_; }

  NetworkAccount Connect() override {
    account_ = MakeAccount("contract");
    handles_.push_back(account_.handle);
    const BlueskyAccount connected =
        ConnectBlueskyAccount(http_, keyring_, server_, account_.handle, account_.appPassword);
    EXPECT_EQ(connected.did, account_.did);
    return {server_, connected.handle};
  }
  NetworkError ConnectWithWrongSecret() override {
    account_ = MakeAccount("wrong");
    handles_.push_back(account_.handle);
    try {
      ConnectBlueskyAccount(http_, keyring_, server_, account_.handle, "aaaa-bbbb-cccc-dddd");
    } catch (const BlueskyError& e) {
      return AsNetworkError(e);
    }
    ADD_FAILURE() << "a wrong app password was taken";
    return NetworkError(NetworkFailure::kRejected, false, "taken");
  }
  bool WrongSecretKept() override { return SecretKept({server_, account_.handle}); }
  bool SecretKept(const NetworkAccount& account) override {
    return keyring_.Lookup(kBlueskyServiceId, KeyringAccountName(account.server, account.name))
        .has_value();
  }

  // Without the link card's picture: the texts' page is not on this machine.
  NetworkPost MakePost(const NetworkAccount&, const PostTexts& texts) override {
    return WithoutThumbnail(network().MakePost(ShippedService("bluesky"), texts));
  }
  NetworkPost MakeEditedPost(const NetworkAccount&, const PostTexts& texts,
                             const std::string& text) override {
    return WithoutThumbnail(network().MakeEditedPost(ShippedService("bluesky"), texts, text));
  }
  static NetworkPost WithoutThumbnail(NetworkPost post) {
    auto own = std::make_shared<BlueskyOwnPost>(dynamic_cast<const BlueskyOwnPost&>(*post.own));
    own->withThumbnail = false;
    post.own = own;
    return post;
  }
  std::vector<std::string> StoredTexts(const NetworkAccount&) override {
    std::vector<std::string> texts;
    for (const json& record : ListPosts(account_.did)) texts.push_back(record["value"]["text"]);
    return texts;
  }
  std::string LatestLink(const NetworkAccount& account) override {
    const json records = ListPosts(account_.did);
    if (records.empty()) return {};
    // Newest first, as listRecords gives them.
    const std::string uri = records.front()["uri"];
    return PublishedPostLink(account.name, uri.substr(uri.rfind('/') + 1));
  }

  void LoseNextAnswer() override { proxy_.Control("/_control/swallow-create"); }
  // The app password revoked, and the session kept from connecting run out
  // as it would after a while: a refresh and a new login are both refused.
  void RevokeSecret(const NetworkAccount& account) override {
    RevokeAppPassword(account_, account_.appPasswordName);
    const std::string name = KeyringAccountName(account.server, account.name);
    json secret = json::parse(*keyring_.Lookup(kBlueskyServiceId, name));
    secret["accessJwt"] = "expired.access.token";
    keyring_.Store(kBlueskyServiceId, name, "test", secret.dump());
  }
  void LimitNext(std::chrono::system_clock::time_point until) override {
    proxy_.Control(
        "/_control/limit?reset=" +
        std::to_string(
            std::chrono::duration_cast<std::chrono::seconds>(until.time_since_epoch()).count()));
  }

 private:
  FixtureServer proxy_{"pds_proxy.py", {PdsAddress()}};
  const std::string server_ = proxy_.BaseUrl();
  CurlExchanger http_;
  KeyringSecretStore keyring_;
  PdsAccount account_;
  std::vector<std::string> handles_;
};

const DriverRegistration bluesky(kBlueskyServiceId,
                                 [] { return std::make_unique<BlueskyDriver>(); });

}  // namespace
}  // namespace quillbay::test
