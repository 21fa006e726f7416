// The publishing window against the three servers at once: Bluesky through
// the real reference PDS (behind the tests' proxy), Mastodon and Telegram
// through the tests' own strict servers, each account kept in the keyring
// of the test's own D-Bus session. One press of "опубликовать отмеченные"
// makes exactly one post on each, the three requests under way together,
// Bluesky's with the text written in its row and the others' with their
// templates; Mastodon's 429 leaves the other two posted and only its row to
// "повторить"; a quit while Bluesky and Telegram wait for their answers,
// and a start after it on the same history, posts nothing twice and sends
// Telegram's message again only on the user's word.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datetime.h>
#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <sstream>

#include "network/network_support.h"
#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_publishing_ui.h"
#include "networks/mastodon/mastodon_account.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/mastodon/mastodon_status.h"
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_notices.h"
#include "networks/telegram/telegram_post.h"
#include "networks/telegram/telegram_publishing_ui.h"
#include "pds_support.h"
#include "posting/post_row_ui.h"
#include "posting/publishing_window_ui.h"
#include "publishing/network_notices.h"
#include "publishing/post_history.h"
#include "services/share_texts.h"
#include "support/main_window_fixture.h"
#include "support/shipped_service.h"

namespace quillbay::test {
namespace {

using nlohmann::json;

constexpr const char* kToken = "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789ab";
constexpr const char* kChannel = "@quillbay_news";
// Long enough that three requests started together are seen under way
// together however the machine is loaded, and that one sent only after
// another's answer never is.
constexpr int kPostDelayMs = 1500;

// One post request as a server logged it, on the machine's monotonic clock.
struct Span {
  std::string server;
  std::string request;
  double start = 0;
  double end = -1;  // -1: still under way
};

std::string Described(const wxRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

// Where the X server has a top-level window: its own answer, not what the
// toolkit asked for.
wxRect ServerRect(wxWindow* window) {
  gint x = 0, y = 0;
  if (GdkWindow* gdk = gtk_widget_get_window(window->GetHandle()))
    gdk_window_get_root_origin(gdk, &x, &y);
  return {wxPoint(x, y), window->GetSize()};
}

std::string Described(const std::vector<Span>& spans) {
  std::ostringstream out;
  out.precision(12);
  for (const Span& span : spans)
    out << span.server << " " << span.request << ": " << span.start << " .. " << span.end << "\n";
  return out.str();
}

class PublishingWindowPdsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    proxy_ =
        std::make_unique<FixtureServer>("pds_proxy.py", std::vector<std::string>{PdsAddress()});
    mastodon_ = std::make_unique<FixtureServer>("mastodon_server.py");
    telegram_ =
        std::make_unique<FixtureServer>("telegram_server.py", std::vector<std::string>{kToken});
    telegramApi_ = telegram_->BaseUrl();
    secrets_ = keyring_;
  }

  // The servers end with the fixture; the accounts' secrets leave the
  // keyring, which outlives a test when several run in one process.
  void TearDown() override {
    MainWindowFixture::TearDown();
    if (!bluesky_.handle.empty())
      DisconnectBlueskyAccount(*keyring_, proxy_->BaseUrl(), bluesky_.handle);
    keyring_->Remove(kTelegramServiceId, kChannel);
    keyring_->Remove(kMastodonAppServiceId, mastodon_->BaseUrl());
    DisconnectMastodonAccount(*keyring_, mastodon_->BaseUrl(), MastodonName());
  }

  std::string MastodonName() const {
    return "alice@127.0.0.1:" + std::to_string(mastodon_->port());
  }

  // The three accounts connected before the window starts, as a start after
  // connecting them finds them: Bluesky with an app password, Telegram with
  // the bot's token, and Mastodon through its sign-in, the authorize page
  // answered as the view's user answers it.
  void ConnectAll() {
    CurlExchanger http;
    bluesky_ = MakeAccount("three");
    ConnectBlueskyAccount(http, *keyring_, proxy_->BaseUrl(), bluesky_.handle,
                          bluesky_.appPassword);
    ASSERT_TRUE(accounts_->Save(KeptAccount{bluesky_.handle, proxy_->BaseUrl()}));

    ConnectTelegramChannel(http, *keyring_, telegram_->BaseUrl(), kToken, kChannel);
    ASSERT_TRUE(telegramChannels_->Save(std::string(kChannel)));

    const std::string server = mastodon_->BaseUrl();
    const MastodonSignIn signIn =
        BeginMastodonSignIn(server, MastodonAppFor(http, *keyring_, server));
    HttpExchange form;
    form.method = "POST";
    form.url = server + "/oauth/authorize";
    form.headers = {"Content-Type: application/x-www-form-urlencoded"};
    form.body = signIn.authorizeUrl.substr(signIn.authorizeUrl.find('?') + 1) +
                "&username=alice&password=" + PercentEncodeQueryValue("correct horse") +
                "&decision=allow";
    const HttpReply answer = http.Exchange(form, {});
    ASSERT_EQ(answer.status, 302) << answer.body;
    const SignInRedirect redirect = ReadSignInRedirect(signIn, answer.headers.at("location"));
    ASSERT_EQ(redirect.kind, SignInRedirect::Kind::kCode);
    const MastodonAccount mastodon = FinishMastodonSignIn(http, *keyring_, signIn, redirect.code);
    ASSERT_EQ(mastodon.name, MastodonName());
    ASSERT_TRUE(accounts_->SaveMastodon(KeptAccount{mastodon.name, server}));
  }

  void StartWindow() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
  }

  PostTexts Article(const std::string& page = "three") const {
    return {proxy_->BaseUrl() + "/article/" + page + "?a=1&b=%D0%B0",
            "Три сети «сразу» & одна кнопка", "Описание записи: ёлки, щи и кавычки",
            "мой блог, Путешествия по России"};
  }

  // The post in the fields and "публикация" opened at the first row (F9's
  // way), every connected network's row made from the fields; true once
  // each of the three rows is up and may go (Mastodon's once its server has
  // given its limits).
  bool OpenWithAllRows(const PostTexts& texts) {
    SetTexts(texts.url, texts.title, texts.description, texts.tags);
    window_->OpenPublishing();
    return PumpUntil(
        [&] {
          if (!PublishingShown()) return false;
          for (NetworkPart* part : Parts())
            if (!RowOf(*part) || !RowOf(*part)->IsShown() || !part->CanPublish()) return false;
          return true;
        },
        20000);
  }

  BlueskyPublishing& Bluesky() const { return window_->Network<BlueskyPublishing>(); }
  MastodonPublishing& Mastodon() const { return window_->Network<MastodonPublishing>(); }
  TelegramPublishing& Telegram() const { return window_->Network<TelegramPublishing>(); }
  std::vector<NetworkPart*> Parts() const { return {&Bluesky(), &Mastodon(), &Telegram()}; }
  PostRow* RowOf(const NetworkPart& part) const {
    return window_->Publishing() ? window_->Publishing()->RowOf(part.Id()) : nullptr;
  }
  bool AnySending() const {
    const auto parts = Parts();
    return std::any_of(parts.begin(), parts.end(), [](NetworkPart* p) { return p->Sending(); });
  }

  // The post requests each server has seen, in one list.
  std::vector<Span> PostSpans() const {
    std::vector<Span> spans;
    const std::pair<const char*, const FixtureServer*> servers[] = {
        {"bluesky", proxy_.get()}, {"mastodon", mastodon_.get()}, {"telegram", telegram_.get()}};
    for (const auto& [name, server] : servers) {
      std::istringstream lines(server->Control("/_control/post-log"));
      for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        const json entry = json::parse(line);
        spans.push_back({name, entry.at("request"), entry.at("start"),
                         entry.at("end").is_null() ? -1.0 : entry.at("end").get<double>()});
      }
    }
    return spans;
  }
  void DelayPosts(int ms) {
    for (const FixtureServer* server : {proxy_.get(), mastodon_.get(), telegram_.get()})
      server->Control("/_control/post-delay?ms=" + std::to_string(ms));
  }

  // What the servers hold.
  std::size_t BlueskyPosts() const { return ListPosts(bluesky_.did).size(); }
  json Statuses() const { return ControlJson(*mastodon_, "/_control/statuses"); }
  json Messages() const { return ControlJson(*telegram_, "/_control/messages"); }
  int Creates() const {
    return json::parse(proxy_->Control("/_control/requests"))
        .value("/xrpc/com.atproto.repo.createRecord", 0);
  }
  int StatusRequests() const {
    return ControlJson(*mastodon_, "/_control/requests").value("POST /api/v1/statuses", 0);
  }
  int MessageRequests() const {
    return ControlJson(*telegram_, "/_control/requests").value("sendMessage", 0);
  }

  std::optional<ServiceOutcome> Latest(const std::string& url, const std::string& service) const {
    std::string setAside;
    const auto history = PostHistory::Open(historyFile_, &setAside);
    if (!history) return std::nullopt;
    const auto latest = history->LatestForAddress(url);
    const auto it = latest.find(service);
    if (it == latest.end()) return std::nullopt;
    return it->second;
  }

  // The row says "опубликовано HH:MM" (the time the history keeps, or the
  // second after it, should the minute turn between the two) with the
  // post's link.
  void ExpectPostedRow(const NetworkPart& part, const std::string& url) {
    SCOPED_TRACE(std::string(part.Id()));
    const PostRow* row = RowOf(part);
    ASSERT_TRUE(row);
    const auto posted = part.Published(url);
    ASSERT_TRUE(posted) << row->NoticeText();
    EXPECT_EQ(row->State(), RowState::kPosted);
    const auto clock = [](std::int64_t t) {
      return "опубликовано " + wxDateTime(static_cast<time_t>(t)).Format("%H:%M").utf8_string();
    };
    const std::string state = row->StateLine()->GetLabelText().utf8_string();
    EXPECT_TRUE(state == clock(posted->time) || state == clock(posted->time + 1)) << state;
    EXPECT_TRUE(row->PostLink()->IsShown());
    EXPECT_EQ(row->PostLink()->GetURL().utf8_string(), posted->link);
    EXPECT_FALSE(row->Tick()->GetValue()) << "a posted row is unticked";
    EXPECT_FALSE(part.CanPublish());
  }

  std::shared_ptr<KeyringSecretStore> keyring_ = std::make_shared<KeyringSecretStore>();
  std::unique_ptr<FixtureServer> proxy_, mastodon_, telegram_;
  PdsAccount bluesky_;
};

TEST_F(PublishingWindowPdsTest, OnePressPostsOnceToEachNetworkWithTheRequestsUnderWayTogether) {
  ASSERT_NO_FATAL_FAILURE(ConnectAll());
  StartWindow();
  // A page whose picture looks like a blog's, for the documentation's
  // picture of the window.
  const PostTexts texts = Article("pictured");
  ASSERT_TRUE(OpenWithAllRows(texts));
  for (NetworkPart* part : Parts()) {
    EXPECT_TRUE(RowOf(*part)->Tick()->GetValue()) << part->Id() << ": ticked by default";
    EXPECT_EQ(RowOf(*part)->StateLine()->GetLabelText().utf8_string(), "ждёт") << part->Id();
  }
  // Bluesky's text written in its row; the other two keep their templates.
  const std::string written =
      "Своими словами для Bluesky \U0001F44D\U0001F3FD: " + texts.url + " #три_сети";
  RowOf(Bluesky())->Text()->SetValue(wxString::FromUTF8(written));
  ASSERT_TRUE(Bluesky().CanPublish()) << RowOf(Bluesky())->NoticeText();
  const std::string mastodonText =
      BuildMastodonStatus(ShippedService("mastodon"), texts, MastodonLimits{}).text;
  EXPECT_EQ(RowOf(Mastodon())->Text()->GetValue().utf8_string(), mastodonText);
  DelayPosts(kPostDelayMs);

  PressPublishTicked();
  // One pass of the press started all three.
  for (NetworkPart* part : Parts()) {
    EXPECT_TRUE(part->Sending()) << part->Id();
    EXPECT_EQ(RowOf(*part)->StateLine()->GetLabelText().utf8_string(), "отправляется…");
  }
  ASSERT_TRUE(PumpUntil([&] { return !AnySending(); }, 60000));

  // Exactly one post on each, from one request each.
  EXPECT_EQ(Creates(), 1);
  ASSERT_EQ(BlueskyPosts(), 1u);
  EXPECT_EQ(StatusRequests(), 1);
  const json statuses = Statuses();
  ASSERT_EQ(statuses.size(), 1u) << statuses.dump();
  EXPECT_EQ(MessageRequests(), 1);
  ASSERT_EQ(Messages().size(), 1u) << Messages().dump();

  // The three requests were under way together: each started before any
  // of them ended. Sent one after another, the second would start only
  // after the first's answer.
  const std::vector<Span> spans = PostSpans();
  ASSERT_EQ(spans.size(), 3u) << Described(spans);
  double lastStart = 0, firstEnd = 1e18;
  for (const Span& span : spans) {
    ASSERT_GE(span.end, span.start + kPostDelayMs) << Described(spans);
    lastStart = std::max(lastStart, span.start);
    firstEnd = std::min(firstEnd, span.end);
  }
  EXPECT_LT(lastStart, firstEnd) << Described(spans);

  // Each row: "опубликовано HH:MM" with the link of its post.
  for (NetworkPart* part : Parts()) ExpectPostedRow(*part, texts.url);
  const std::string blueskyLink = Bluesky().Published(texts.url)->link;
  const json record = ListPosts(bluesky_.did)[0];
  const std::string uri = record.at("uri");
  EXPECT_EQ(blueskyLink, "https://bsky.app/profile/" + bluesky_.handle + "/post/" +
                             uri.substr(uri.rfind('/') + 1));
  // The record holds the written text, the card still the fields'; the
  // status and the message their templates.
  EXPECT_EQ(record["value"]["text"], written);
  EXPECT_EQ(record["value"]["embed"]["external"]["uri"], texts.url);
  EXPECT_EQ(statuses[0].value("status", ""), mastodonText);
  EXPECT_EQ(Messages()[0].value("text", ""), BuildTelegramPost(texts).html);
  EXPECT_EQ(Mastodon().Published(texts.url)->link,
            mastodon_->BaseUrl() + "/@alice/" + statuses[0].value("id", ""));
  EXPECT_EQ(Telegram().Published(texts.url)->link, "https://t.me/quillbay_news/1");
  // Grown with the cards and the posts' links, the window is still wholly
  // on the screen, and clear of the service column where the screen has
  // room for it beside the column.
  {
    PublishingWindow* shown = window_->Publishing();
    const wxRect column = window_->Controls().serviceColumn->GetScreenRect();
    const wxRect screen =
        wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(window_))))
            .GetClientArea();
    ASSERT_GE(screen.GetRight() - column.GetRight(), shown->GetSize().x) << "room beside it";
    const auto placed = [&] {
      const wxRect now = ServerRect(shown);
      return screen.Contains(now) && !now.Intersects(column);
    };
    EXPECT_TRUE(PumpUntil(placed)) << Described(ServerRect(shown)) << " on the screen "
                                   << Described(screen) << ", the column " << Described(column);
  }
  if (const char* dir = std::getenv("QB_PUBLISHING_SCREENSHOTS")) {
    SaveShot(window_->Publishing(), std::string(dir) + "/publishing-window.png");
  }
  // Nothing is left to go: the button rests, and the window's own pass
  // starts nothing.
  EXPECT_FALSE(window_->Publishing()->PublishButton()->IsEnabled());
  EXPECT_EQ(window_->Publishing()->PublishTicked(), 0);
  EXPECT_FALSE(AnySending());
  EXPECT_EQ(Creates(), 1);
  EXPECT_EQ(StatusRequests(), 1);
  EXPECT_EQ(MessageRequests(), 1);
}

TEST_F(PublishingWindowPdsTest, MastodonsRateLimitLeavesTheOthersPostedAndItsRowIsRetriedAlone) {
  ASSERT_NO_FATAL_FAILURE(ConnectAll());
  StartWindow();
  const PostTexts texts = Article("limited");
  ASSERT_TRUE(OpenWithAllRows(texts));
  // The server's limit, as Mastodon tells it: X-RateLimit-Reset an ISO time.
  const std::time_t reset = std::time(nullptr) + 300;
  char iso[32];
  std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&reset));
  mastodon_->Control(std::string("/_control/fail-next?status=429&reset=") + iso);
  DelayPosts(kPostDelayMs);

  PressPublishTicked();
  // All three under way at once.
  for (NetworkPart* part : Parts()) EXPECT_TRUE(part->Sending()) << part->Id();
  ASSERT_TRUE(PumpUntil([&] { return !AnySending(); }, 60000));

  ExpectPostedRow(Bluesky(), texts.url);
  ExpectPostedRow(Telegram(), texts.url);
  EXPECT_EQ(BlueskyPosts(), 1u);
  EXPECT_EQ(Messages().size(), 1u);
  PostRow* row = RowOf(Mastodon());
  EXPECT_EQ(row->State(), RowState::kFailed);
  EXPECT_EQ(row->StateLine()->GetLabelText().utf8_string(), "не опубликовано");
  // The wait the server asked for, as its header said it.
  EXPECT_EQ(row->NoticeText(),
            "Mastodon просит подождать: слишком много запросов. Попробуйте после " +
                LocalClockTime(std::chrono::system_clock::from_time_t(reset)) + ".");
  ASSERT_TRUE(row->RetryButton()->IsShown());
  ASSERT_TRUE(row->RetryButton()->IsEnabled());
  EXPECT_EQ(StatusRequests(), 1) << "a 429 is not sent again on its own";
  EXPECT_EQ(Statuses().size(), 0u);
  const auto failed = Latest(texts.url, kMastodonServiceId);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->state, OutcomeState::kFailed);

  // "повторить" on Mastodon's row sends that row alone.
  DelayPosts(0);
  Click(row->RetryButton());
  ASSERT_TRUE(Mastodon().Sending() || StatusRequests() == 2) << "the click arrived";
  EXPECT_FALSE(Bluesky().Sending());
  EXPECT_FALSE(Telegram().Sending());
  ASSERT_TRUE(PumpUntil([&] { return !AnySending(); }, 60000));
  ExpectPostedRow(Mastodon(), texts.url);
  EXPECT_EQ(StatusRequests(), 2);
  const json statuses = Statuses();
  ASSERT_EQ(statuses.size(), 1u) << statuses.dump();
  EXPECT_EQ(statuses[0].value("status", ""), row->Text()->GetValue().utf8_string());
  EXPECT_EQ(Creates(), 1);
  EXPECT_EQ(BlueskyPosts(), 1u);
  EXPECT_EQ(MessageRequests(), 1);
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(PublishingWindowPdsTest, AQuitWhileTwoRowsSendPostsNothingTwiceAfterTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(ConnectAll());
  StartWindow();
  const PostTexts texts = Article("closed");
  ASSERT_TRUE(OpenWithAllRows(texts));
  // Bluesky's and Telegram's requests wait at their servers; Mastodon
  // answers.
  proxy_->Control("/_control/hold-create");
  telegram_->Control("/_control/hold-posts");
  PressPublishTicked();
  const auto underWay = [&](const std::string& server) {
    const std::vector<Span> spans = PostSpans();
    return std::any_of(spans.begin(), spans.end(),
                       [&](const Span& s) { return s.server == server && s.end < 0; });
  };
  ASSERT_TRUE(PumpUntil(
      [&] { return underWay("bluesky") && underWay("telegram") && !Mastodon().Sending(); }, 60000))
      << Described(PostSpans());
  ExpectPostedRow(Mastodon(), texts.url);
  EXPECT_TRUE(Bluesky().Sending());
  EXPECT_TRUE(Telegram().Sending());
  for (const std::string service : {kBlueskyServiceId, kTelegramServiceId}) {
    const auto kept = Latest(texts.url, service);
    ASSERT_TRUE(kept) << service;
    EXPECT_EQ(kept->state, OutcomeState::kSending) << service << ": written down before it went";
  }

  // Quit as the user quits: the wait for the two is bounded, and their
  // answers come only after the program has gone.
  WatchForDestruction();
  window_->Close();
  ASSERT_TRUE(PumpUntil([&] { return windowDestroyed_; }, 15000)) << "the wait is bounded";
  window_ = nullptr;
  for (const std::string service : {kBlueskyServiceId, kTelegramServiceId})
    EXPECT_EQ(Latest(texts.url, service)->state, OutcomeState::kSending) << service;
  proxy_->Control("/_control/release");
  telegram_->Control("/_control/release-posts");
  ASSERT_TRUE(PumpUntil(
      [&] {
        const std::vector<Span> spans = PostSpans();
        return std::all_of(spans.begin(), spans.end(), [](const Span& s) { return s.end >= 0; });
      },
      20000))
      << Described(PostSpans());
  ASSERT_EQ(BlueskyPosts(), 1u) << "the record was made, its answer lost";
  ASSERT_EQ(Messages().size(), 1u) << "the message was sent, its answer lost";

  // Made anew on the same settings, keyring and history.
  StartWindow();
  SetTexts(texts.url, texts.title, texts.description, texts.tags);
  window_->OpenPublishing();
  ASSERT_TRUE(PumpUntil(
      [&] {
        return PublishingShown() && RowOf(Mastodon()) && RowOf(Bluesky()) &&
               Bluesky().CanPublish() && RowOf(Telegram()) && Telegram().CanPublish();
      },
      20000));
  // Mastodon's status is known from the history: shown posted, unticked.
  ExpectPostedRow(Mastodon(), texts.url);
  // Telegram's row says the message may be in the channel already, and
  // offers to look there.
  PostRow* telegram = RowOf(Telegram());
  EXPECT_EQ(telegram->NoticeText(), TelegramMayBeOutNotice(kChannel, true) + ".");
  EXPECT_TRUE(Telegram().FoundButton()->IsShown());

  // The press: Bluesky asks its repository under the kept key before
  // anything goes, and finds the record; Telegram asks the user first, and
  // the question is closed, as by a user who has not looked yet.
  const int lookUps = json::parse(proxy_->Control("/_control/requests"))
                          .value("/xrpc/com.atproto.repo.getRecord", 0);
  boxes_.clear();
  SetOfferAnswer(false);
  PressPublishTicked();
  ASSERT_TRUE(PumpUntil([&] { return !AnySending() && Bluesky().Published(texts.url); }, 60000))
      << "the press reached Bluesky's row: " << RowOf(Bluesky())->NoticeText();
  EXPECT_EQ(boxes_.size(), 1u) << "Telegram's row asked";
  for (const Box& box : boxes_) {
    EXPECT_EQ(box.kind, BoxKind::kOffer);
    EXPECT_EQ(box.text.rfind("Прошлая отправка этого сообщения прервалась", 0), 0u) << box.text;
  }
  ExpectPostedRow(Bluesky(), texts.url);
  EXPECT_EQ(RowOf(Bluesky())->NoticeText().rfind(
                "Опубликовано (прошлая отправка прервалась до ответа сервера, пост найден в "
                "Bluesky): ",
                0),
            0u)
      << RowOf(Bluesky())->NoticeText();
  EXPECT_GT(json::parse(proxy_->Control("/_control/requests"))
                .value("/xrpc/com.atproto.repo.getRecord", 0),
            lookUps);
  EXPECT_EQ(Creates(), 1);
  EXPECT_EQ(BlueskyPosts(), 1u);
  EXPECT_EQ(StatusRequests(), 1);
  EXPECT_EQ(Statuses().size(), 1u);

  // Telegram: nothing sent again without the user's word, and the history
  // still says it may be out.
  EXPECT_EQ(MessageRequests(), 1);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_FALSE(Telegram().Published(texts.url));
  EXPECT_NE(telegram->State(), RowState::kPosted);
  EXPECT_EQ(telegram->NoticeText(), TelegramMayBeOutNotice(kChannel, true) + ".");
  {
    std::string setAside;
    const auto history = PostHistory::Open(historyFile_, &setAside);
    ASSERT_TRUE(history);
    EXPECT_TRUE(TelegramPostMayBeOut(*history, texts.url, kChannel));
  }

  // The user has looked: the message is there. Marked published, not sent.
  Click(Telegram().FoundButton());
  ASSERT_TRUE(PumpUntil([&] { return Telegram().Published(texts.url).has_value(); }))
      << "the click arrived";
  EXPECT_EQ(telegram->State(), RowState::kPosted);
  EXPECT_EQ(MessageRequests(), 1);
  EXPECT_EQ(Messages().size(), 1u);
}

}  // namespace
}  // namespace quillbay::test
