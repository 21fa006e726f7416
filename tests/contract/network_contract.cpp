// The cases every network keeps, each through the shared publishing flow
// against the network's own server.
#include "contract/network_contract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "networks/registry.h"
#include "publishing/network_publishing.h"
#include "publishing/post_history.h"
#include "support/history_lock.h"
#include "support/test_environment.h"

namespace quillbay::test {

std::map<std::string, DriverMaker>& Drivers() {
  static std::map<std::string, DriverMaker> drivers;
  return drivers;
}

std::vector<std::string> DrivenNetworks() {
  std::vector<std::string> ids;
  for (const Network* network : Networks())
    if (Drivers().count(std::string(network->Id()))) ids.emplace_back(network->Id());
  return ids;
}

namespace {

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class NetworkContract : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    driver_ = Drivers().at(GetParam())();
    ASSERT_EQ(NetworkOf(GetParam()), &driver_->network());
  }

  const Network& network() const { return driver_->network(); }

  PublishOutcome Publish(PostHistory* history, const NetworkAccount& account,
                         const NetworkPost& post, bool userSaysNotThere = false) {
    return PublishThrough(history, network(), driver_->http(), &driver_->secrets(), account, post,
                          Now(), userSaysNotThere);
  }

  std::optional<ServiceOutcome> Row(const PostHistory& history, const std::string& url) {
    const auto latest = history.LatestForAddress(url);
    const auto it = latest.find(GetParam());
    if (it == latest.end()) return std::nullopt;
    return it->second;
  }

  PostTexts Texts(const std::string& title) const {
    return {"https://blog.example/статья?a=1&b=50%25#часть", title,
            "Описание: всё & сразу, <в скобках>", "русский язык, C++"};
  }

  std::unique_ptr<NetworkDriver> driver_;
  std::unique_ptr<PostHistory> history_ = PostHistory::OpenInMemory();
};

TEST_P(NetworkContract, ConnectsAnAccountAndKeepsItsSecretInTheKeyring) {
  const NetworkAccount account = driver_->Connect();
  EXPECT_FALSE(account.server.empty());
  EXPECT_FALSE(account.name.empty());
  EXPECT_TRUE(driver_->SecretKept(account));
  EXPECT_TRUE(driver_->StoredTexts(account).empty());
}

TEST_P(NetworkContract, AWrongSecretIsAnAuthenticationFailureAndNothingIsKept) {
  const NetworkError error = driver_->ConnectWithWrongSecret();
  EXPECT_EQ(error.kind(), NetworkFailure::kAuthentication) << error.what();
  EXPECT_FALSE(error.MayBeMade());
  EXPECT_TRUE(error.Own());
  EXPECT_FALSE(driver_->WrongSecretKept());
}

TEST_P(NetworkContract, TheServerStoresTheExactTextAndCountsItAsThePostDoes) {
  const NetworkAccount account = driver_->Connect();
  const NetworkPost post = driver_->MakePost(account, Texts("Заголовок «новый» & <тег>"));
  ASSERT_TRUE(post.CanGo());
  EXPECT_GT(post.counted, 0u);
  EXPECT_LE(post.counted, post.limit);
  const PublishOutcome outcome = Publish(history_.get(), account, post);
  ASSERT_TRUE(outcome.result.published)
      << (outcome.result.error ? outcome.result.error->what() : "");
  EXPECT_EQ(driver_->StoredTexts(account), std::vector<std::string>{post.text});
  if (const auto counted = driver_->ServerCount(account)) {
    EXPECT_EQ(*counted, post.counted);
  }
}

TEST_P(NetworkContract, APostTooLongForTheNetworkIsStoppedBeforeItGoes) {
  const NetworkAccount account = driver_->Connect();
  // A title past the network's own limit, whatever that limit is.
  const std::size_t limit = driver_->MakePost(account, Texts("a")).limit;
  PostTexts texts = Texts(std::string(std::max<std::size_t>(5000, limit + 1), 'a'));
  const NetworkPost post = driver_->MakePost(account, texts);
  EXPECT_FALSE(post.CanGo());
  EXPECT_GT(post.counted, post.limit);
}

TEST_P(NetworkContract, AnEditedTextGoesOutAsTypedAndTheServerCountsItAsThePostDoes) {
  const NetworkAccount account = driver_->Connect();
  // A skin-tone emoji, a ZWJ family and a combining mark among the text.
  const std::string typed =
      "Своими словами: <b>не разметка</b> & &amp; \U0001F44D\U0001F3FD "
      "\U0001F468\u200D\U0001F469\u200D\U0001F467 e\u0301\n"
      "https://blog.example/другая?a=1&b=2 #свой_тег";
  const NetworkPost post = driver_->MakeEditedPost(account, Texts("Заголовок"), typed);
  ASSERT_TRUE(post.CanGo()) << post.problems.front();
  EXPECT_EQ(network().ShownText(post), typed);
  const PublishOutcome outcome = Publish(history_.get(), account, post);
  ASSERT_TRUE(outcome.result.published)
      << (outcome.result.error ? outcome.result.error->what() : "");
  EXPECT_EQ(driver_->StoredTexts(account), std::vector<std::string>{post.text});
  if (const auto counted = driver_->ServerCount(account)) {
    EXPECT_EQ(*counted, post.counted);
  }
  EXPECT_EQ(Row(*history_, post.texts.url)->state, OutcomeState::kPosted);
}

TEST_P(NetworkContract, AnEditedTextOverTheLimitIsStoppedUncutBeforeItGoes) {
  const NetworkAccount account = driver_->Connect();
  const std::size_t limit = driver_->MakeEditedPost(account, Texts("a"), "a").limit;
  const std::string typed(limit + 1, 'a');
  const NetworkPost post = driver_->MakeEditedPost(account, Texts("a"), typed);
  EXPECT_FALSE(post.CanGo());
  EXPECT_EQ(post.counted, limit + 1);
  EXPECT_EQ(network().ShownText(post), typed);
}

TEST_P(NetworkContract, PostsOnceAndTheHistorysRowIsPostedWithTheLink) {
  const NetworkAccount account = driver_->Connect();
  const NetworkPost post = driver_->MakePost(account, Texts("Один раз"));
  const PublishOutcome outcome = Publish(history_.get(), account, post);
  ASSERT_TRUE(outcome.result.published)
      << (outcome.result.error ? outcome.result.error->what() : "");
  EXPECT_FALSE(outcome.result.published->found);
  EXPECT_EQ(outcome.state, OutcomeState::kPosted);
  EXPECT_EQ(driver_->StoredTexts(account).size(), 1u);

  const auto row = Row(*history_, post.texts.url);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->state, OutcomeState::kPosted);
  EXPECT_EQ(row->account, network().HistoryAccount(account));
  EXPECT_FALSE(row->link.empty());
  EXPECT_EQ(row->link, outcome.result.published->link);
  EXPECT_EQ(row->link, driver_->LatestLink(account));
  EXPECT_EQ(history_->FindPost(post.texts).has_value(), true);
}

TEST_P(NetworkContract, ALostAnswerEndsInExactlyOnePostOrInUncertain) {
  const NetworkAccount account = driver_->Connect();
  const NetworkPost post = driver_->MakePost(account, Texts("Потерянный ответ"));
  driver_->LoseNextAnswer();
  const PublishOutcome outcome = Publish(history_.get(), account, post);
  EXPECT_EQ(driver_->StoredTexts(account).size(), 1u);
  const auto row = Row(*history_, post.texts.url);
  ASSERT_TRUE(row);
  if (network().OnLostAnswer() == LostAnswer::kUncertain) {
    ASSERT_TRUE(outcome.result.error);
    EXPECT_EQ(outcome.result.error->kind(), NetworkFailure::kCommunication);
    EXPECT_TRUE(outcome.result.error->MayBeMade());
    EXPECT_EQ(row->state, OutcomeState::kUncertain);
    // Without the user's word nothing goes again; with it, it does.
    const PublishOutcome again = Publish(history_.get(), account, post);
    EXPECT_TRUE(again.asked);
    EXPECT_FALSE(again.result.published);
    EXPECT_EQ(driver_->StoredTexts(account).size(), 1u);
    const PublishOutcome said = Publish(history_.get(), account, post, true);
    EXPECT_FALSE(said.asked);
    EXPECT_TRUE(said.result.published);
    EXPECT_EQ(driver_->StoredTexts(account).size(), 2u);
  } else {
    ASSERT_TRUE(outcome.result.published)
        << (outcome.result.error ? outcome.result.error->what() : "");
    EXPECT_EQ(row->state, OutcomeState::kPosted);
    EXPECT_EQ(row->link, driver_->LatestLink(account));
    EXPECT_EQ(row->recordKey, outcome.key.key);
  }
}

TEST_P(NetworkContract, APostLeftSendingGoesAgainUnderItsKeptKeyOrWaitsForTheUser) {
  const NetworkAccount account = driver_->Connect();
  const NetworkPost post = driver_->MakePost(account, Texts("Прерванная отправка"));
  // What a program that ended before the answer leaves behind: the
  // "sending" outcome under its key, and the post made on the server.
  const SendingPlan first = PlanSending(history_.get(), network(), account, post.texts.url, Now());
  ASSERT_TRUE(WriteDownSendingTo(history_.get(), network(), account, post.texts, first.key, Now()));
  const SendResult sent =
      SendPost(driver_->http(), &driver_->secrets(), network(), account, post, first.key);
  ASSERT_TRUE(sent.published) << (sent.error ? sent.error->what() : "");
  ASSERT_EQ(driver_->StoredTexts(account).size(), 1u);

  const SendingPlan next = PlanSending(history_.get(), network(), account, post.texts.url, Now());
  const PublishOutcome outcome = Publish(history_.get(), account, post);
  if (network().OnLostAnswer() == LostAnswer::kUncertain) {
    EXPECT_TRUE(next.askFirst && next.interrupted);
    EXPECT_TRUE(outcome.asked);
  } else {
    EXPECT_TRUE(next.key.reused);
    EXPECT_EQ(next.key.key, first.key.key);
    ASSERT_TRUE(outcome.result.published)
        << (outcome.result.error ? outcome.result.error->what() : "");
    EXPECT_EQ(outcome.result.published->link, sent.published->link);
    EXPECT_EQ(Row(*history_, post.texts.url)->state, OutcomeState::kPosted);
  }
  EXPECT_EQ(driver_->StoredTexts(account).size(), 1u);
}

TEST_P(NetworkContract, ARevokedSecretIsAnAuthenticationFailureAndNothingIsPosted) {
  const NetworkAccount account = driver_->Connect();
  driver_->RevokeSecret(account);
  const NetworkPost post = driver_->MakePost(account, Texts("Отозван"));
  const PublishOutcome outcome = Publish(history_.get(), account, post);
  ASSERT_TRUE(outcome.result.error);
  EXPECT_EQ(outcome.result.error->kind(), NetworkFailure::kAuthentication)
      << outcome.result.error->what();
  EXPECT_FALSE(outcome.result.error->MayBeMade());
  EXPECT_TRUE(driver_->StoredTexts(account).empty());
  const auto row = Row(*history_, post.texts.url);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->state, OutcomeState::kFailed);
}

TEST_P(NetworkContract, ARateLimitSaysUntilWhenPostsNothingAndThenPostingWorks) {
  const NetworkAccount account = driver_->Connect();
  const NetworkPost post = driver_->MakePost(account, Texts("Лимит"));
  const auto until = std::chrono::system_clock::now() + std::chrono::minutes(5);
  driver_->LimitNext(until);
  const PublishOutcome limited = Publish(history_.get(), account, post);
  ASSERT_TRUE(limited.result.error);
  EXPECT_EQ(limited.result.error->kind(), NetworkFailure::kRateLimited)
      << limited.result.error->what();
  if (driver_->LimitSaysUntil()) {
    ASSERT_TRUE(limited.result.error->RetryAt());
    EXPECT_LE(std::chrono::abs(*limited.result.error->RetryAt() - until), std::chrono::seconds(2));
  }
  EXPECT_FALSE(limited.result.error->MayBeMade());
  EXPECT_TRUE(driver_->StoredTexts(account).empty());
  EXPECT_EQ(Row(*history_, post.texts.url)->state, OutcomeState::kFailed);

  const PublishOutcome later = Publish(history_.get(), account, post);
  ASSERT_TRUE(later.result.published) << (later.result.error ? later.result.error->what() : "");
  EXPECT_EQ(driver_->StoredTexts(account).size(), 1u);
}

TEST_P(NetworkContract, NothingIsSentWhenTheHistoryCannotBeWritten) {
  const NetworkAccount account = driver_->Connect();
  const NetworkPost post = driver_->MakePost(account, Texts("Без истории"));
  const std::string path = MakeTempDir("contract-history") + "/history.sqlite";
  auto history = PostHistory::Open(path, nullptr);
  ASSERT_TRUE(history);
  {
    HistoryLock lock(path);
    ASSERT_TRUE(lock.Held());
    const PublishOutcome refused = Publish(history.get(), account, post);
    EXPECT_FALSE(refused.written);
    EXPECT_FALSE(refused.result.published);
    EXPECT_FALSE(refused.result.error);
    EXPECT_TRUE(driver_->StoredTexts(account).empty());
  }
  // The same press once the history takes it: the post goes, once.
  const PublishOutcome outcome = Publish(history.get(), account, post);
  EXPECT_TRUE(outcome.written);
  EXPECT_TRUE(outcome.result.published);
  EXPECT_EQ(driver_->StoredTexts(account).size(), 1u);
  EXPECT_EQ(Row(*history, post.texts.url)->state, OutcomeState::kPosted);
  history.reset();
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

INSTANTIATE_TEST_SUITE_P(Networks, NetworkContract, ::testing::ValuesIn(DrivenNetworks()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace quillbay::test
