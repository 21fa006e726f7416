// The shared flow's use of the history, without a server: which key the
// next post goes under after each outcome a network's earlier try left, and
// which outcome each result leaves.
#include "publishing/network_publishing.h"

#include <gtest/gtest.h>

#include "networks/registry.h"

namespace quillbay {
namespace {

// Every time in these tests is this value plus or minus an offset, so ages and recorded times
// compare exactly and the real clock plays no part.
constexpr std::int64_t kNow = 1'800'000'000;
const PostTexts kTexts{"https://blog.example/a", "Заголовок", "Описание", "тег"};

// One row already in the history, with the flags the next plan must then carry. The name doubles
// as the test's name, so it has to be unique and hold only letters, digits and underscores.
struct Earlier {
  const char* name;
  const char* network;
  OutcomeState state;
  const char* key;
  const char* account;  // of the row
  // Negative for a row dated in the future: -60 gives the time kNow + 60.
  std::int64_t age;     // seconds before kNow
  // What the plan for the account "me" is then.
  bool reused;
  bool stale;
  bool askFirst;
  bool interrupted;
};

// The Mastodon ages lie on both sides of the point where a key stops being fresh, which comes
// before the full hour: 54 * 60 = 3240 s is fresh, 56 * 60 = 3360 s is stale. A stale key is still
// reused, so the two flags are set together there.
const Earlier kEarlier[] = {
    {"BlueskySendingKeyIsAskedFor", "bluesky", OutcomeState::kSending, "3jzfcijpj2z2a", "", 60,
     true, false, false, false},
    {"BlueskyPostedGoesUnderANewKey", "bluesky", OutcomeState::kPosted, "3jzfcijpj2z2a", "", 60,
     false, false, false, false},
    {"BlueskyKeyNotOfItsFormIsNew", "bluesky", OutcomeState::kSending, "not a key", "", 60, false,
     false, false, false},
    {"MastodonKeyWithinTheHour", "mastodon", OutcomeState::kSending, "k-1", "me", 54 * 60, true,
     false, false, false},
    {"MastodonKeyPastTheServersHour", "mastodon", OutcomeState::kSending, "k-1", "me", 56 * 60,
     true, true, false, false},
    {"MastodonKeyFromAClockSetBack", "mastodon", OutcomeState::kSending, "k-1", "me", -60, true,
     true, false, false},
    {"MastodonKeyOfAnotherAccount", "mastodon", OutcomeState::kSending, "k-1", "other", 60, false,
     false, false, false},
    {"MastodonFailedGoesUnderANewKey", "mastodon", OutcomeState::kFailed, "k-1", "me", 60, false,
     false, false, false},
    {"TelegramLeftSendingWaitsForTheUser", "telegram", OutcomeState::kSending, "", "me", 60, false,
     false, true, true},
    {"TelegramUncertainWaitsForTheUser", "telegram", OutcomeState::kUncertain, "", "me", 60, false,
     false, true, false},
    {"TelegramOtherChannelGoes", "telegram", OutcomeState::kUncertain, "", "other", 60, false,
     false, false, false},
    {"TelegramFailedGoes", "telegram", OutcomeState::kFailed, "", "me", 60, false, false, false,
     false},
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const Earlier& c, std::ostream* os) { *os << c.name; }

class EarlierTry : public ::testing::TestWithParam<Earlier> {};

TEST_P(EarlierTry, DecidesTheKeyAndWhetherToAskTheUser) {
  const Earlier& c = GetParam();
  const Network& network = *NetworkOf(c.network);
  auto history = PostHistory::OpenInMemory();
  const std::int64_t postId = history->AddPost(kTexts, kNow - 100);
  history->Record(postId, {c.network, c.state, "", kNow - c.age, c.key, "", c.account});

  // The plan is made for the same address the post was added under, and for the account "me", so a
  // row naming "other" must have no say in it.
  const SendingPlan plan =
      PlanSending(history.get(), network, {"https://s", "me"}, kTexts.url, kNow);
  EXPECT_EQ(plan.key.reused, c.reused);
  EXPECT_EQ(plan.key.stale, c.stale);
  EXPECT_EQ(plan.askFirst, c.askFirst);
  EXPECT_EQ(plan.interrupted, c.interrupted);
  // A reused key must bring back the row's own time, not kNow, since its age counts from the first
  // send. A fresh key must have the network's form and differ from the old one. Where a lost
  // answer leaves kUncertain, the key is not checked.
  if (c.reused) {
    EXPECT_EQ(plan.key.key, c.key);
    EXPECT_EQ(plan.key.sentAt, kNow - c.age);
  } else if (network.OnLostAnswer() != LostAnswer::kUncertain) {
    EXPECT_TRUE(network.IsItsKey(plan.key.key)) << plan.key.key;
    EXPECT_NE(plan.key.key, c.key);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EarlierTry, ::testing::ValuesIn(kEarlier),
                         [](const auto& info) { return std::string(info.param.name); });

// Mastodon's row must keep the key's first time. Dated anew at each retry, a key first sent 50
// minutes ago and sent again now would look 20 minutes old at a retry 20 minutes later, though the
// server has had it for 70. Bluesky's row takes the time of the new try.
TEST(NetworkPublishing, AKeySentAgainKeepsItsFirstTimeWhereTheServerKeepsKeysAWhile) {
  struct Case {
    const char* network;
    std::int64_t written;
  };
  for (const Case c : {Case{"mastodon", kNow - 600}, Case{"bluesky", kNow}}) {
    auto history = PostHistory::OpenInMemory();
    const Network& network = *NetworkOf(c.network);
    const KeptKey key{network.NewKey(), true, false, kNow - 600};
    ASSERT_TRUE(WriteDownSendingTo(history.get(), network, {"https://s", "me"}, kTexts, key, kNow));
    const ServiceOutcome row = history->LatestForAddress(kTexts.url).at(c.network);
    EXPECT_EQ(row.state, OutcomeState::kSending) << c.network;
    EXPECT_EQ(row.recordKey, key.key) << c.network;
    EXPECT_EQ(row.time, c.written) << c.network;
  }
}

TEST(NetworkPublishing, EachResultLeavesItsOutcome) {
  struct Case {
    const char* network;
    SendResult result;
    OutcomeState state;
  };
  // mayBeMade says whether the post may exist in spite of the error. For a send, false leaves
  // kFailed; true leaves kSending on Mastodon and Bluesky, and kUncertain on Telegram.
  const auto failed = [](NetworkFailure kind, bool mayBeMade) {
    SendResult result;
    result.error = NetworkError(kind, mayBeMade, "why");
    return result;
  };
  SendResult posted;
  posted.published = PublishedPost{"https://post", "made-key", false, false};
  // With mayBeMade false this would leave kFailed had it been a send; lookedUp is what keeps the
  // row at kSending.
  SendResult lookUpFailed = failed(NetworkFailure::kCommunication, false);
  lookUpFailed.lookedUp = true;
  SendResult notThere;
  notThere.lookedUp = notThere.notThere = true;
  const Case cases[] = {
      {"mastodon", posted, OutcomeState::kPosted},
      {"mastodon", failed(NetworkFailure::kRejected, false), OutcomeState::kFailed},
      {"mastodon", failed(NetworkFailure::kCommunication, true), OutcomeState::kSending},
      {"bluesky", failed(NetworkFailure::kServer, true), OutcomeState::kSending},
      {"telegram", failed(NetworkFailure::kCommunication, true), OutcomeState::kUncertain},
      {"telegram", failed(NetworkFailure::kKeyring, false), OutcomeState::kFailed},
      // A look-up sent nothing: the outcome stays as it was written.
      {"mastodon", lookUpFailed, OutcomeState::kSending},
      {"mastodon", notThere, OutcomeState::kSending},
  };
  for (const Case& c : cases) {
    auto history = PostHistory::OpenInMemory();
    const Network& network = *NetworkOf(c.network);
    const NetworkAccount account{"https://s", "me"};
    const KeptKey key{network.NewKey(), false, false, kNow};
    // The row is written as kSending before any result is known, and RecordSent then needs the id
    // returned here to settle it.
    const auto postId = WriteDownSendingTo(history.get(), network, account, kTexts, key, kNow);
    ASSERT_TRUE(postId);
    // The result is recorded at kNow + 5, a time unlike the first, so a row that was written again
    // can be told from one left alone.
    EXPECT_EQ(
        RecordSent(history.get(), network, account, *postId, key, c.result, "the reason", kNow + 5),
        c.state)
        << c.network;
    const ServiceOutcome row = history->LatestForAddress(kTexts.url).at(c.network);
    EXPECT_EQ(row.state, c.state) << c.network;
    EXPECT_EQ(row.account, network.HistoryAccount(account));
    // A posted row takes the key from the result, "made-key", in place of the one it was sent
    // under. A row still kSending must keep the time kNow, from which the age of its key is
    // counted.
    if (c.state == OutcomeState::kPosted) {
      EXPECT_EQ(row.link, "https://post");
      EXPECT_EQ(row.recordKey, "made-key");
    } else if (c.state != OutcomeState::kSending) {
      EXPECT_EQ(row.reason, "the reason");
    } else {
      EXPECT_EQ(row.time, kNow) << "written again";
    }
  }
}

}  // namespace
}  // namespace quillbay
