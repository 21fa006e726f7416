// The contract's drivers for Mastodon, Telegram and ВКонтакте, against the tests' own
// strict servers over real HTTP on 127.0.0.1 and the keyring of the test's
// own D-Bus session. Bluesky's, which needs the real PDS, is in the pds
// group.
#include <gtest/gtest.h>

#include <ctime>

#include "contract/network_contract.h"
#include "network/network_support.h"
#include "networks/mastodon/mastodon_account.h"
#include "networks/mastodon/mastodon_network.h"
#include "networks/registry.h"
#include "networks/telegram/telegram_network.h"
#include "networks/vk/vk_network.h"
#include "services/share_texts.h"
#include "support/shipped_service.h"

namespace quillbay::test {
namespace {

using nlohmann::json;

std::string IsoTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
  return text;
}

class MastodonDriver : public NetworkDriver {
 public:
  ~MastodonDriver() override {
    keyring_.Remove(kMastodonAppServiceId, server_);
    DisconnectMastodonAccount(keyring_, server_, Name());
  }
  const Network& network() const override { return *NetworkOf(kMastodonServiceId); }
  HttpExchanger& http() override { return http_; }
  SecretStore& secrets() override { return keyring_; }

  NetworkAccount Connect() override {
    const MastodonSignIn signIn = Begin();
    const SignInRedirect redirect = ReadSignInRedirect(signIn, Authorize(signIn));
    EXPECT_EQ(redirect.kind, SignInRedirect::Kind::kCode);
    const MastodonAccount account = FinishMastodonSignIn(http_, keyring_, signIn, redirect.code);
    return {account.server, account.name};
  }
  NetworkError ConnectWithWrongSecret() override {
    const MastodonSignIn signIn = Begin();
    const SignInRedirect redirect = ReadSignInRedirect(signIn, Authorize(signIn));
    MastodonSignIn wrong = signIn;
    wrong.verifier = BeginMastodonSignIn(server_, signIn.app).verifier;
    try {
      FinishMastodonSignIn(http_, keyring_, wrong, redirect.code);
    } catch (const MastodonError& e) {
      return AsNetworkError(e);
    }
    ADD_FAILURE() << "a wrong verifier was taken";
    return NetworkError(NetworkFailure::kRejected, false, "taken");
  }
  bool WrongSecretKept() override { return SecretKept({server_, Name()}); }
  bool SecretKept(const NetworkAccount& account) override {
    return keyring_.Lookup(kMastodonServiceId, MastodonKeyringAccount(account.server, account.name))
        .has_value();
  }

  NetworkPost MakePost(const NetworkAccount& account, const PostTexts& texts) override {
    return MastodonNetwork::MakeStatus(ShippedService("mastodon"), texts,
                                       MastodonClient(http_, account.server).InstanceLimits(),
                                       MastodonVisibility::kUnlisted);
  }
  NetworkPost MakeEditedPost(const NetworkAccount& account, const PostTexts& texts,
                             const std::string& text) override {
    return MastodonNetwork::MakeEditedStatus(texts, text,
                                             MastodonClient(http_, account.server).InstanceLimits(),
                                             MastodonVisibility::kUnlisted);
  }
  std::vector<std::string> StoredTexts(const NetworkAccount&) override {
    std::vector<std::string> texts;
    for (const json& status : ControlJson(fixture_, "/_control/statuses"))
      texts.push_back(status.value("status", ""));
    return texts;
  }
  std::string LatestLink(const NetworkAccount&) override {
    const json statuses = ControlJson(fixture_, "/_control/statuses");
    if (statuses.empty()) return {};
    return server_ + "/@alice/" + statuses.back().value("id", "");
  }

  void LoseNextAnswer() override { fixture_.Control("/_control/drop-next-status"); }
  void RevokeSecret(const NetworkAccount&) override { fixture_.Control("/_control/revoke"); }
  void LimitNext(std::chrono::system_clock::time_point until) override {
    fixture_.Control("/_control/fail-next?status=429&reset=" + IsoTime(until));
  }

 private:
  std::string Name() const { return "alice@127.0.0.1:" + std::to_string(fixture_.port()); }
  MastodonSignIn Begin() {
    return BeginMastodonSignIn(server_, MastodonAppFor(http_, keyring_, server_));
  }
  // What the view does on the authorize page: the login form filled in and
  // "allow" pressed; the redirect's address.
  std::string Authorize(const MastodonSignIn& signIn) {
    HttpExchange form;
    form.method = "POST";
    form.url = server_ + "/oauth/authorize";
    form.headers = {"Content-Type: application/x-www-form-urlencoded"};
    form.body = signIn.authorizeUrl.substr(signIn.authorizeUrl.find('?') + 1) +
                "&username=alice&password=" + PercentEncodeQueryValue("correct horse") +
                "&decision=allow";
    const HttpReply answer = http_.Exchange(form, {});
    EXPECT_EQ(answer.status, 302) << answer.body;
    return answer.status == 302 ? answer.headers.at("location") : "";
  }

  FixtureServer fixture_{"mastodon_server.py"};
  const std::string server_ = fixture_.BaseUrl();
  CurlExchanger http_;
  KeyringSecretStore keyring_;
};

constexpr const char* kToken = "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789ab";
constexpr const char* kChannel = "@quillbay_news";
constexpr std::int64_t kChannelId = -1001000000001;

class TelegramDriver : public NetworkDriver {
 public:
  ~TelegramDriver() override { keyring_.Remove(kTelegramServiceId, kChannel); }
  const Network& network() const override { return *NetworkOf(kTelegramServiceId); }
  HttpExchanger& http() override { return http_; }
  SecretStore& secrets() override { return keyring_; }

  NetworkAccount Connect() override {
    const TelegramChannel channel = ConnectTelegramChannel(http_, keyring_, api_, kToken, kChannel);
    return {api_, channel.channel};
  }
  NetworkError ConnectWithWrongSecret() override {
    try {
      ConnectTelegramChannel(http_, keyring_, api_, "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789zz",
                             kChannel);
    } catch (const TelegramError& e) {
      return AsNetworkError(e);
    }
    ADD_FAILURE() << "a wrong token was taken";
    return NetworkError(NetworkFailure::kRejected, false, "taken");
  }
  bool WrongSecretKept() override { return SecretKept({api_, kChannel}); }
  bool SecretKept(const NetworkAccount& account) override {
    return keyring_.Lookup(kTelegramServiceId, account.name).has_value();
  }

  NetworkPost MakePost(const NetworkAccount&, const PostTexts& texts) override {
    return network().MakePost(ShippedService("telegram"), texts);
  }
  NetworkPost MakeEditedPost(const NetworkAccount&, const PostTexts& texts,
                             const std::string& text) override {
    return network().MakeEditedPost(ShippedService("telegram"), texts, text);
  }
  std::vector<std::string> StoredTexts(const NetworkAccount&) override {
    std::vector<std::string> texts;
    for (const json& message : Messages()) texts.push_back(message.value("text", ""));
    return texts;
  }
  // What Telegram counts: the text its HTML mode left, in UTF-16 units.
  std::optional<std::size_t> ServerCount(const NetworkAccount&) override {
    const json messages = Messages();
    if (messages.empty()) return std::nullopt;
    return Utf16Length(messages.back().value("plain", ""));
  }
  std::string LatestLink(const NetworkAccount&) override {
    const json messages = Messages();
    if (messages.empty()) return {};
    return "https://t.me/quillbay_news/" + std::to_string(messages.back().value("message_id", 0));
  }

  void LoseNextAnswer() override { fixture_.Control("/_control/drop-next"); }
  // What BotFather's /revoke does: the bot gets a new token, and the one
  // kept no longer works.
  void RevokeSecret(const NetworkAccount& account) override {
    keyring_.Store(kTelegramServiceId, account.name, "test",
                   json{{"bot_token", "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789zz"}}.dump());
  }
  void LimitNext(std::chrono::system_clock::time_point until) override {
    const auto seconds =
        std::chrono::ceil<std::chrono::seconds>(until - std::chrono::system_clock::now()).count();
    fixture_.Control("/_control/fail-next?status=429&retry_after=" + std::to_string(seconds));
  }

 private:
  json Messages() {
    json mine = json::array();
    for (const json& message : ControlJson(fixture_, "/_control/messages"))
      if (message.value("chat_id", std::int64_t{0}) == kChannelId) mine.push_back(message);
    return mine;
  }

  FixtureServer fixture_{"telegram_server.py", {kToken}};
  const std::string api_ = fixture_.BaseUrl();
  CurlExchanger http_;
  KeyringSecretStore keyring_;
};

constexpr const char* kVkAppId = "51234567";
constexpr std::int64_t kVkUserId = 1234567;
// A community the test server's user administers: the post goes as the
// community, the wall most blogs announce on.
constexpr std::int64_t kVkCommunity = 1001;

class VkDriver : public NetworkDriver {
 public:
  ~VkDriver() override { ForgetVkSession(keyring_, kVkUserId); }
  const Network& network() const override { return *NetworkOf(kVkServiceId); }
  HttpExchanger& http() override { return http_; }
  SecretStore& secrets() override { return keyring_; }

  NetworkAccount Connect() override {
    const VkSignIn signIn = BeginVkSignIn(base_, kVkAppId, VkRedirectFor(kVkAppId));
    const VkSignInRedirect redirect = ReadVkSignInRedirect(signIn, Authorize(signIn));
    EXPECT_EQ(redirect.kind, VkSignInRedirect::Kind::kCode);
    const VkSession session =
        SignInToVk(client_, keyring_, signIn, redirect, std::chrono::system_clock::now());
    return {base_ + "/method", VkAccountName(session.userId, VkWall{kVkCommunity}), base_,
            kVkAppId};
  }
  NetworkError ConnectWithWrongSecret() override {
    const VkSignIn signIn = BeginVkSignIn(base_, kVkAppId, VkRedirectFor(kVkAppId));
    const VkSignInRedirect redirect = ReadVkSignInRedirect(signIn, Authorize(signIn));
    VkSignIn wrong = signIn;
    wrong.verifier = BeginVkSignIn(base_, kVkAppId, VkRedirectFor(kVkAppId)).verifier;
    try {
      SignInToVk(client_, keyring_, wrong, redirect, std::chrono::system_clock::now());
    } catch (const VkError& e) {
      return AsNetworkError(e);
    }
    ADD_FAILURE() << "a wrong verifier was taken";
    return NetworkError(NetworkFailure::kRejected, false, "taken");
  }
  bool WrongSecretKept() override { return KeptVkSession(keyring_, kVkUserId).has_value(); }
  bool SecretKept(const NetworkAccount& account) override {
    const auto where = ReadVkAccountName(account.name);
    return where && KeptVkSession(keyring_, where->userId).has_value();
  }

  NetworkPost MakePost(const NetworkAccount&, const PostTexts& texts) override {
    return network().MakePost(ShippedService("vk"), texts);
  }
  NetworkPost MakeEditedPost(const NetworkAccount&, const PostTexts& texts,
                             const std::string& text) override {
    return network().MakeEditedPost(ShippedService("vk"), texts, text);
  }
  std::vector<std::string> StoredTexts(const NetworkAccount&) override {
    std::vector<std::string> texts;
    for (const json& post : ControlJson(fixture_, "/_control/posts")) {
      // Every post goes as the community with the address as its one link.
      EXPECT_EQ(post.value("owner_id", std::int64_t{0}), -kVkCommunity);
      EXPECT_EQ(post.value("from_group", ""), "1");
      EXPECT_EQ(post["links"].size(), 1u);
      texts.push_back(post.value("text", ""));
    }
    return texts;
  }
  std::string LatestLink(const NetworkAccount&) override {
    const json posts = ControlJson(fixture_, "/_control/posts");
    if (posts.empty()) return {};
    return "https://vk.com/wall" + std::to_string(posts.back().value("owner_id", 0)) + "_" +
           std::to_string(posts.back().value("id", 0));
  }

  void LoseNextAnswer() override { fixture_.Control("/_control/drop-next-post"); }
  void RevokeSecret(const NetworkAccount&) override { fixture_.Control("/_control/revoke"); }
  // VK never says until when: error 6 is too many requests a second.
  bool LimitSaysUntil() const override { return false; }
  void LimitNext(std::chrono::system_clock::time_point) override {
    fixture_.Control("/_control/fail-next?code=6&method=wall.post");
  }

 private:
  // What the view does on VK ID's page: the login form filled in and
  // "Разрешить" pressed; the redirect's address.
  std::string Authorize(const VkSignIn& signIn) {
    HttpExchange form;
    form.method = "POST";
    form.url = base_ + "/authorize";
    form.headers = {"Content-Type: application/x-www-form-urlencoded"};
    form.body = signIn.authorizeUrl.substr(signIn.authorizeUrl.find('?') + 1) +
                "&login=alice&password=" + PercentEncodeQueryValue("correct horse") +
                "&decision=allow";
    const HttpReply answer = http_.Exchange(form, {});
    EXPECT_EQ(answer.status, 302) << answer.body;
    return answer.status == 302 ? answer.headers.at("location") : "";
  }

  FixtureServer fixture_{"vk_server.py", {kVkAppId}};
  const std::string base_ = fixture_.BaseUrl();
  CurlExchanger http_;
  VkClient client_{http_, {base_ + "/method", base_}};
  KeyringSecretStore keyring_;
};

const DriverRegistration mastodon(kMastodonServiceId,
                                  [] { return std::make_unique<MastodonDriver>(); });
const DriverRegistration telegram(kTelegramServiceId,
                                  [] { return std::make_unique<TelegramDriver>(); });
const DriverRegistration vk(kVkServiceId, [] { return std::make_unique<VkDriver>(); });

// The networks whose server is the real one of the pds group, where their
// drivers are.
const std::vector<std::string> kDrivenInThePdsGroup{"bluesky"};

TEST(NetworkContractDrivers, EveryNetworkOfTheRegistryHasADriver) {
  ASSERT_FALSE(Networks().empty());
  for (const Network* network : Networks()) {
    const std::string id(network->Id());
    const bool elsewhere = std::find(kDrivenInThePdsGroup.begin(), kDrivenInThePdsGroup.end(),
                                     id) != kDrivenInThePdsGroup.end();
    EXPECT_NE(Drivers().count(id) == 1, elsewhere) << id;
    EXPECT_TRUE(ShippedService(id).id == id) << id;
  }
}

}  // namespace
}  // namespace quillbay::test
