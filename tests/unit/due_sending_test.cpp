// Sending the due posts the program keeps, against a network of the test's
// own: what goes, what waits for the user, what waits for the keyring, and
// a post whose sender ended resumed under its key.
#include "sending/due_sending.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "support/test_environment.h"

namespace quillbay {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;
const PostTexts kTexts{"https://blog.example/a", "Заголовок", "Описание", "тег"};
const NetworkAccount kAccount{"https://net.example", "anna"};

// A network that takes a key and records every post sent to it; `answer`
// says how it answers the next ones.
class RecordingNetwork : public Network {
 public:
  struct Sent {
    std::string key;
    bool mayExist;
    std::string text;
  };
  std::string_view Id() const override { return "recorded"; }
  std::string_view Name() const override { return "Recorded"; }
  NetworkPost MakePost(const CatalogueService&, const PostTexts& texts) const override {
    return {texts, texts.title + " " + texts.url, 1, 100, {}, nullptr};
  }
  NetworkPost MakeEditedPost(const CatalogueService&, const PostTexts& texts,
                             std::string_view text) const override {
    return {texts, std::string(text), 1, 100, {}, nullptr};
  }
  LostAnswer OnLostAnswer() const override { return LostAnswer::kSentAgainUnderKey; }
  std::string NewKey() const override { return "key-" + std::to_string(++made_); }
  bool IsItsKey(std::string_view key) const override { return key.rfind("key-", 0) == 0; }
  PublishedPost Publish(HttpExchanger&, SecretStore&, const NetworkAccount&,
                        const NetworkPost& post, const std::string& key,
                        bool mayExist) const override {
    sent.push_back({key, mayExist, post.text});
    if (answer) throw *answer;
    return {"https://net.example/" + key, key, false, false};
  }
  mutable std::vector<Sent> sent;
  std::optional<NetworkError> answer;

 private:
  mutable int made_ = 0;
};

class UnusableKeyring : public SecretStore {
 public:
  explicit UnusableKeyring(SecretStoreUnavailable::Why why) : why_(why) {}
  void Store(std::string_view, std::string_view, std::string_view, std::string_view) override {
    Fail();
  }
  std::optional<std::string> Lookup(std::string_view, std::string_view) override { Fail(); }
  void Remove(std::string_view, std::string_view) override { Fail(); }
  void RequireUsable() override {
    ++asked;
    Fail();
  }
  int asked = 0;

 private:
  [[noreturn]] void Fail() { throw SecretStoreUnavailable(why_, "the keyring is locked"); }
  SecretStoreUnavailable::Why why_;
};

class NoSecrets : public SecretStore {
 public:
  void Store(std::string_view, std::string_view, std::string_view, std::string_view) override {}
  std::optional<std::string> Lookup(std::string_view, std::string_view) override { return {}; }
  void Remove(std::string_view, std::string_view) override {}
};

class NoHttp : public HttpExchanger {
 public:
  HttpReply Exchange(const HttpExchange&, const HttpExchangeLimits&) override {
    ADD_FAILURE() << "the fake network asked the web";
    return {};
  }
};

class DueSending : public ::testing::Test {
 protected:
  std::int64_t Schedule(std::int64_t due, LateSending late = LateSending::kAsk,
                        std::map<std::string, std::string> edits = {}) {
    return scheduled.Schedule(network, kAccount, kTexts, edits, due, late, kNow - 7200);
  }
  DueRun Run(SecretStore* secrets, std::int64_t now = kNow) {
    return SendDuePosts(
        *history, http, secrets, catalogue,
        [this](std::string_view id) -> const Network* {
          return id == network.Id() ? &network : nullptr;
        },
        now);
  }
  ScheduledState StateOf(std::int64_t id) { return scheduled.Get(id)->state; }

  std::unique_ptr<PostHistory> history = PostHistory::OpenInMemory();
  ScheduledPosts scheduled{*history};
  RecordingNetwork network;
  NoHttp http;
  NoSecrets secrets;
  std::vector<CatalogueService> catalogue = [] {
    CatalogueService service;
    service.id = "recorded";
    service.name = "Recorded";
    return std::vector<CatalogueService>{service};
  }();
};

TEST_F(DueSending, SendsWhatIsDueUnderItsKeyOnceAndLeavesTheRest) {
  const auto due = Schedule(kNow - 5);
  const auto later = Schedule(kNow + 60);
  const auto lateAsks = Schedule(kNow - 3600);
  const auto lateGoes = Schedule(kNow - 86400, LateSending::kSendAnyway);
  const std::string key = scheduled.Get(due)->key;

  const DueRun run = Run(&secrets);
  EXPECT_EQ(run.sent, (std::vector<std::int64_t>{lateGoes, due}));
  EXPECT_EQ(run.asked, (std::vector<std::int64_t>{lateAsks}));
  ASSERT_EQ(network.sent.size(), 2u);
  EXPECT_EQ(network.sent[1].key, key);
  EXPECT_FALSE(network.sent[1].mayExist);
  EXPECT_EQ(StateOf(due), ScheduledState::kPosted);
  EXPECT_EQ(StateOf(later), ScheduledState::kScheduled);
  EXPECT_EQ(StateOf(lateAsks), ScheduledState::kScheduled);
  EXPECT_EQ(history->LatestForAddress(kTexts.url).at("recorded").link,
            "https://net.example/" + network.sent[1].key);
  // How late each went, for the journal.
  EXPECT_EQ(scheduled.Get(lateGoes)->note, "отправлено с опозданием на 1 день");
  EXPECT_EQ(scheduled.Get(due)->note, "");

  // A second run sends nothing more.
  const DueRun again = Run(&secrets);
  EXPECT_TRUE(again.sent.empty());
  EXPECT_EQ(again.asked, (std::vector<std::int64_t>{lateAsks}));
  EXPECT_EQ(network.sent.size(), 2u);
}

TEST_F(DueSending, AKeyringThatCannotBeUsedSendsNothingAndThePostWaitsWithWhy) {
  struct Case {
    SecretStoreUnavailable::Why why;
    const char* said;
  } const cases[] = {
      {SecretStoreUnavailable::Why::kLocked, "связка ключей рабочего стола была заблокирована"},
      {SecretStoreUnavailable::Why::kNoService, "нет службы хранения паролей"},
      {SecretStoreUnavailable::Why::kNoAnswer, "связка ключей рабочего стола не отвечала"},
  };
  for (const Case& c : cases) {
    const auto id = Schedule(kNow - 5);
    UnusableKeyring keyring(c.why);
    const DueRun run = Run(&keyring);
    EXPECT_EQ(keyring.asked, 1) << c.said;
    EXPECT_EQ(run.waiting, (std::vector<std::int64_t>{id})) << c.said;
    EXPECT_TRUE(network.sent.empty()) << c.said;
    const auto post = scheduled.Get(id);
    EXPECT_EQ(post->state, ScheduledState::kScheduled) << c.said;
    EXPECT_NE(post->note.find(c.said), std::string::npos) << post->note;
    EXPECT_EQ(post->note, run.keyringNote);
    // Once the keyring works, it goes.
    EXPECT_EQ(Run(&secrets).sent, (std::vector<std::int64_t>{id})) << c.said;
    network.sent.clear();
  }
}

TEST_F(DueSending, APostWhoseSenderEndedIsTakenUpAfterTheLeaseUnderItsKey) {
  const auto id = Schedule(kNow - 5);
  const auto claimed = scheduled.Claim(id, kNow);  // the other sender, which then ended
  ASSERT_TRUE(claimed);
  // Within the lease it is the other's.
  const DueRun early = Run(&secrets, kNow + 60);
  EXPECT_TRUE(early.sent.empty());
  EXPECT_TRUE(network.sent.empty());
  const DueRun late = Run(&secrets, kNow + kClaimLeaseSeconds + 1);
  EXPECT_EQ(late.sent, (std::vector<std::int64_t>{id}));
  ASSERT_EQ(network.sent.size(), 1u);
  EXPECT_EQ(network.sent[0].key, claimed->key);
  EXPECT_TRUE(network.sent[0].mayExist) << "sent as new, not asked for first";
  EXPECT_EQ(StateOf(id), ScheduledState::kPosted);
}

TEST_F(DueSending, EachAnswerLeavesItsState) {
  struct Case {
    const char* what;
    NetworkError error;
    ScheduledState state;
  } const cases[] = {
      {"refused", NetworkError(NetworkFailure::kRejected, false, "refused"),
       ScheduledState::kFailed},
      {"lost on the way", NetworkError(NetworkFailure::kCommunication, true, "reset"),
       ScheduledState::kSending},
      {"the keyring locked since",
       NetworkError(NetworkFailure::kKeyring, false, "locked",
                    std::make_exception_ptr(
                        SecretStoreUnavailable(SecretStoreUnavailable::Why::kLocked, "locked"))),
       ScheduledState::kScheduled},
  };
  for (const Case& c : cases) {
    const auto id = Schedule(kNow - 5);
    network.answer = c.error;
    const std::size_t before = network.sent.size();
    Run(&secrets);
    EXPECT_EQ(network.sent.size(), before + 1) << c.what;
    EXPECT_EQ(StateOf(id), c.state) << c.what;
    if (c.state == ScheduledState::kFailed) {
      EXPECT_EQ(scheduled.Get(id)->reason, "refused");
    }
    if (c.state == ScheduledState::kScheduled) {
      EXPECT_NE(scheduled.Get(id)->note.find("заблокирована"), std::string::npos);
    }
    scheduled.Cancel(id);
    if (StateOf(id) == ScheduledState::kSending) scheduled.Finish(id, ScheduledState::kFailed, "");
  }
}

TEST_F(DueSending, APostWithItsOwnTextForTheNetworkWaitsForTheWindow) {
  const auto id = Schedule(kNow - 5, LateSending::kAsk, {{"recorded", "Свой текст"}});
  const DueRun run = Run(&secrets);
  EXPECT_EQ(run.asked, (std::vector<std::int64_t>{id}));
  EXPECT_TRUE(network.sent.empty());
  EXPECT_EQ(StateOf(id), ScheduledState::kScheduled);
  EXPECT_EQ(scheduled.Get(id)->note, kEditedTextNote);
}

TEST_F(DueSending, SendNowSendsAPostBeforeItsTimeOnceUnderItsKey) {
  const auto id = Schedule(kNow + 3600);
  const std::string key = scheduled.Get(id)->key;
  const auto send = [&] {
    return SendNowPost(
        *history, http, &secrets, catalogue,
        [this](std::string_view) -> const Network* { return &network; }, id, kNow);
  };
  EXPECT_EQ(send().sent, (std::vector<std::int64_t>{id}));
  ASSERT_EQ(network.sent.size(), 1u);
  EXPECT_EQ(network.sent[0].key, key);
  EXPECT_EQ(StateOf(id), ScheduledState::kPosted);
  EXPECT_TRUE(send().sent.empty());
  EXPECT_EQ(network.sent.size(), 1u);
  // Nor does its time send it again.
  EXPECT_TRUE(Run(&secrets, kNow + 3600).sent.empty());
  EXPECT_EQ(network.sent.size(), 1u);
}

// The timer is set for the next post, or for the end of the lease of one
// whose answer was lost, so that its look-up does not wait for the window.
TEST_F(DueSending, TheNextRunIsTheNextPostOrTheEndOfALostAnswersLease) {
  EXPECT_FALSE(NextSendingTime(scheduled, kNow));
  const auto later = Schedule(kNow + 3600);
  EXPECT_EQ(NextSendingTime(scheduled, kNow), kNow + 3600);
  const auto lost = Schedule(kNow - 5);
  network.answer = NetworkError(NetworkFailure::kCommunication, true, "reset");
  EXPECT_EQ(Run(&secrets).unanswered, (std::vector<std::int64_t>{lost}));
  EXPECT_EQ(NextSendingTime(scheduled, kNow), kNow + kClaimLeaseSeconds + 1);
  // Past the lease it is due at once.
  EXPECT_EQ(NextSendingTime(scheduled, kNow + 2 * kClaimLeaseSeconds),
            kNow + 2 * kClaimLeaseSeconds + 1);
  EXPECT_EQ(StateOf(later), ScheduledState::kScheduled);
}

}  // namespace
}  // namespace quillbay
