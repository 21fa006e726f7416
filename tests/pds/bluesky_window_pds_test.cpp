// The window against the real reference PDS (the pds group's network),
// through a proxy of the test's own, with the keyring of the test's own
// D-Bus session: an account connected in "учётные записи", the row's
// text posted once (a second press, F3 and a lost answer meanwhile) and read
// back from the repository, the tick "опубликовано" with its link after the
// window is made anew; a wrong or revoked app password, and no Secret
// Service at all, each with its notice and the share page still there.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_account_panel_ui.h"
#include "networks/bluesky/bluesky_publishing_ui.h"
#include "networks/bluesky/bluesky_row_ui.h"
#include "networks/bluesky/record_key.h"
#include "pds_support.h"
#include "posting/row_pictures_ui.h"
#include "publishing/post_history.h"
#include "services/catalogue_reading.h"
#include "support/failing_secret_store.h"
#include "support/history_lock.h"
#include "support/main_window_fixture.h"
#include "support/png_file.h"
#include "support/shipped_service.h"
#include "support/test_environment.h"
#include "support/test_files.h"
#include "widgets/accessible_description_ui.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class BlueskyWindowPdsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    proxy_ =
        std::make_unique<FixtureServer>("pds_proxy.py", std::vector<std::string>{PdsAddress()});
    secrets_ = keyring_;
  }

  void StartWindow() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
  }

  BlueskyAccountPanel* Dialog() const {
    return window_->Network<BlueskyPublishing>().AccountsPanel();
  }
  PostRow* Row() const { return window_->Network<BlueskyPublishing>().Row(); }
  FlatButton* Bluesky() const { return window_->ServiceButton("bluesky"); }
  std::string Status() const { return Dialog() ? Dialog()->StatusText() : std::string(); }

  // Through the dialog, as a blogger does it; the answer of the connection.
  std::string ConnectInDialog(const PdsAccount& account, const std::string& password) {
    window_->Network<BlueskyPublishing>().ShowAccountsDialog();
    EXPECT_TRUE(PumpUntil([&] { return Dialog() && Dialog()->IsShownOnScreen(); }));
    EXPECT_EQ(Dialog()->ServerField()->GetValue(), "https://bsky.social");
    Dialog()->ServerField()->SetValue(wxString::FromUTF8(proxy_->BaseUrl()));
    Dialog()->HandleField()->SetValue(wxString::FromUTF8(account.handle));
    Dialog()->PasswordField()->SetValue(wxString::FromUTF8(password));
    Click(Dialog()->ConnectButton());
    EXPECT_TRUE(PumpUntil(
        [&] { return Status().rfind("Подключаюсь", 0) != 0 && !Status().empty(); }, 30000));
    return Status();
  }

  std::optional<std::string> Kept(const PdsAccount& account) {
    return keyring_->Lookup(kBlueskyServiceId,
                            KeyringAccountName(proxy_->BaseUrl(), account.handle));
  }

  int Requests(const std::string& method) {
    return json::parse(proxy_->Control("/_control/requests")).value("/xrpc/" + method, 0);
  }

  PostTexts Article() const {
    return {proxy_->BaseUrl() + "/article/p?a=1&b=%D0%B0#part", "Статья «о кириллице» & ещё",
            "Описание статьи для ленты", "мой блог, Путешествия по России"};
  }

  // The article in the fields, and Bluesky's button clicked.
  void ClickBlueskyWithTheArticle() {
    const PostTexts texts = Article();
    SetTexts(texts.url, texts.title, texts.description, texts.tags);
    ClickInColumn(Bluesky());
  }

  void ShowOnlyBluesky() {
    for (const LineupEntry& entry : window_->Lineup().All())
      if (entry.id != "bluesky") window_->SetServiceShown(entry.id, false);
  }

  bool AtSharePage() const {
    return window_->Browser().CurrentUri().rfind("https://bsky.app/intent/compose?text=", 0) == 0;
  }

  std::shared_ptr<KeyringSecretStore> keyring_ = std::make_shared<KeyringSecretStore>();
  std::unique_ptr<FixtureServer> proxy_;
};

TEST_F(BlueskyWindowPdsTest, ConnectedInTheDialogAPostGoesOnceAndItsTickOutlivesARestart) {
  const PdsAccount account = MakeAccount("win");
  StartWindow();
  const std::string status = ConnectInDialog(account, account.appPassword);
  EXPECT_EQ(status, "Подключено: " + account.handle + " (" + account.did + ") на " +
                        proxy_->BaseUrl() + ".");
  EXPECT_TRUE(Dialog()->PasswordField()->GetValue().empty());
  EXPECT_TRUE(Dialog()->DisconnectButton()->IsEnabled());
  // The handle and server in the settings, the app password in the keyring
  // only.
  EXPECT_EQ(accounts_->Load().bluesky, (KeptAccount{account.handle, proxy_->BaseUrl()}));
  const auto kept = Kept(account);
  ASSERT_TRUE(kept);
  EXPECT_NE(kept->find(account.appPassword), std::string::npos);
  std::ifstream settings(store_->SettingsFile());
  const std::string settingsText((std::istreambuf_iterator<char>(settings)), {});
  EXPECT_EQ(settingsText.find(account.appPassword), std::string::npos);
  wxGetTopLevelParent(Dialog())->Hide();

  const PostTexts texts = Article();
  SetTexts(texts.url, texts.title, texts.description, texts.tags);
  ShowOnlyBluesky();
  ClickInColumn(Bluesky());
  ASSERT_TRUE(PumpUntil([&] { return Row() && Row()->IsShown() && PublishingShown(); }));
  const BlueskyPost post = BuildBlueskyPost(ShippedService("bluesky"), texts);
  const std::string shown = Row()->Text()->GetValue().utf8_string();
  EXPECT_EQ(shown, post.text);
  // Compared with the line breaks that wrapping to the fonts' widths adds
  // folded away.
  EXPECT_EQ(FoldBlanks(Row()->Count()->GetLabelText().utf8_string()), FoldBlanks(CountText(post)));
  // The card as it goes, "&" and all.
  const LinkCardContent& card = Row()->Card()->Content();
  EXPECT_EQ(card.address, post.card.url);
  EXPECT_EQ(card.title, texts.title);
  EXPECT_EQ(card.description, texts.description);
  // The article's picture: found on its page, made to fit and drawn.
  ASSERT_TRUE(PumpUntil([&] { return Row()->Card()->Content().picture != nullptr; }, 30000))
      << AccessibleDescription(Row()->Card());
  EXPECT_FALSE(Row()->Card()->PictureRect().IsEmpty());
  const std::string said = AccessibleDescription(Row()->Card());
  EXPECT_EQ(said.rfind("Карточка ссылки: " + texts.url + "\nЗаголовок: " + texts.title +
                           "\nОписание: " + texts.description +
                           "\nКартинка карточки: со "
                           "страницы записи, ",
                       0),
            0u)
      << said;
  if (const char* dir = std::getenv("QB_BLUESKY_SCREENSHOTS"))
    SaveShot(Row(), std::string(dir) + "/bluesky-preview.png");

  // The answer to the post is lost on the way; a second press and F3 come
  // while it is under way (the proxy holds the request until they came).
  proxy_->Control("/_control/swallow-create");
  proxy_->Control("/_control/hold-create");
  PressPublishTicked();
  ASSERT_TRUE(window_->Network<BlueskyPublishing>().Sending());
  window_->Network<BlueskyPublishing>().Publish();
  window_->Publishing()->Hide();
  PressF3();
  ASSERT_TRUE(PumpUntil([&] { return Row()->IsShown() && PublishingShown(); })) << "F3 arrived";
  EXPECT_TRUE(window_->Network<BlueskyPublishing>().Sending());
  proxy_->Control("/_control/release");
  ASSERT_TRUE(PumpUntil([&] { return !window_->Network<BlueskyPublishing>().Sending(); }, 60000));
  const std::string notice = Row()->NoticeText();
  ASSERT_EQ(notice.rfind("Опубликовано", 0), 0u) << notice;
  EXPECT_FALSE(window_->Network<BlueskyPublishing>().CanPublish());

  // Exactly one post, the row's text, under the key the link names.
  EXPECT_EQ(Requests("com.atproto.repo.createRecord"), 1);
  const json posts = ListPosts(account.did);
  ASSERT_EQ(posts.size(), 1u);
  const std::string link = window_->Network<BlueskyPublishing>().Published(texts.url)->link;
  const std::string prefix = "https://bsky.app/profile/" + account.handle + "/post/";
  ASSERT_EQ(link.rfind(prefix, 0), 0u) << link;
  EXPECT_NE(notice.find(link), std::string::npos);
  const std::string key = link.substr(prefix.size());
  const json record = XrpcGet("com.atproto.repo.getRecord?repo=" + account.did +
                              "&collection=app.bsky.feed.post&rkey=" + key);
  EXPECT_EQ(record["uri"], posts[0]["uri"]);
  EXPECT_EQ(record["value"]["text"], shown);
  EXPECT_EQ(record["value"]["langs"], json::array({"ru"}));
  EXPECT_EQ(record["value"]["embed"]["external"]["uri"], texts.url);
  EXPECT_EQ(record["value"]["embed"]["external"]["title"], texts.title);
  if (const char* dir = std::getenv("QB_BLUESKY_SCREENSHOTS"))
    std::ofstream(std::string(dir) + "/bluesky-record.json") << record.dump(2) << '\n';

  // The tick, with the time and the link.
  EXPECT_TRUE(Bluesky()->IsTicked());
  EXPECT_NE(Bluesky()->GetToolTipText().utf8_string().find("опубликовано"), std::string::npos);
  EXPECT_NE(Bluesky()->GetToolTipText().utf8_string().find(link), std::string::npos);

  // The window made anew, as after a restart: the history gives the tick.
  window_->Publishing()->Hide();
  window_->Destroy();
  window_ = nullptr;
  PumpFor(100);
  StartWindow();
  ASSERT_EQ(window_->Controls().urlField->GetValue().utf8_string(), texts.url);
  ASSERT_TRUE(window_->Network<BlueskyPublishing>().Connected());
  EXPECT_TRUE(Bluesky()->IsTicked());
  const std::string tooltip = Bluesky()->GetToolTipText().utf8_string();
  EXPECT_NE(tooltip.find("опубликовано"), std::string::npos) << tooltip;
  EXPECT_NE(tooltip.find(link), std::string::npos) << tooltip;
  if (const char* dir = std::getenv("QB_BLUESKY_SCREENSHOTS")) {
    // The button with its tooltip up, as the pointer over it shows it.
    ShowOnlyBluesky();
    window_->Controls().serviceColumn->Scroll(0, 0);
    window_->Refresh();
    window_->Update();
    PumpFor(300);
    const wxRect r = Bluesky()->GetScreenRect();
    wxUIActionSimulator().MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    PumpFor(2000);
    // The tooltip goes out to the left of the window.
    SaveShot(window_, std::string(dir) + "/bluesky-posted-tick.png", 500);
  }
  // Its button opens the published post; nothing is sent.
  ClickInColumn(Bluesky());
  ASSERT_TRUE(PumpUntil([&] { return window_->Browser().CurrentUri() == link; }));
  EXPECT_EQ(Row(), nullptr);
  EXPECT_EQ(Requests("com.atproto.repo.createRecord"), 1);
  EXPECT_EQ(ListPosts(account.did).size(), 1u);
}

TEST_F(BlueskyWindowPdsTest, APostWhoseAnswerARestartLostIsFoundNotSentAgain) {
  // The program ended after the request went and before its answer came:
  // the history keeps the key as "sending", and the repository has the post.
  const PdsAccount account = MakeAccount("restart");
  CurlExchanger http;
  ConnectBlueskyAccount(http, *keyring_, proxy_->BaseUrl(), account.handle, account.appPassword);
  ASSERT_TRUE(accounts_->Save(KeptAccount{account.handle, proxy_->BaseUrl()}));
  const PostTexts texts = Article();
  PublishRequest request;
  request.server = proxy_->BaseUrl();
  request.handle = account.handle;
  request.post = BuildBlueskyPost(ShippedService("bluesky"), texts);
  request.recordKey = NewRecordKey();
  request.withThumbnail = false;
  PublishToBluesky(http, *keyring_, request, std::chrono::system_clock::now());
  {
    std::string setAside;
    auto history = PostHistory::Open(historyFile_, &setAside);
    ASSERT_TRUE(history);
    const auto id = history->AddPost(texts, 1700000000);
    history->Record(id, {"bluesky", OutcomeState::kSending, "", 1700000000, request.recordKey, ""});
  }
  ASSERT_EQ(Requests("com.atproto.repo.createRecord"), 1);

  StartWindow();
  SetTexts(texts.url, texts.title, texts.description, texts.tags);
  EXPECT_FALSE(Bluesky()->IsTicked()) << "sending is no tick";
  ClickInColumn(Bluesky());
  ASSERT_TRUE(PumpUntil([&] { return Row() && Row()->IsShown() && PublishingShown(); }));
  PressPublishTicked();
  ASSERT_TRUE(PumpUntil([&] { return Row()->NoticeText().rfind("Опубликовано", 0) == 0; }, 60000))
      << Row()->NoticeText();
  // No answer was lost: the program was not there to take it.
  EXPECT_EQ(Row()->NoticeText().rfind(
                "Опубликовано (прошлая отправка прервалась до ответа сервера, пост найден в "
                "Bluesky): https://bsky.app/profile/",
                0),
            0u)
      << Row()->NoticeText();
  EXPECT_EQ(Row()->NoticeText().find("потерял"), std::string::npos);
  EXPECT_NE(Row()->NoticeText().find("/post/" + request.recordKey), std::string::npos);
  EXPECT_GE(Requests("com.atproto.repo.getRecord"), 1);
  EXPECT_EQ(Requests("com.atproto.repo.createRecord"), 1);
  EXPECT_EQ(ListPosts(account.did).size(), 1u);
  EXPECT_TRUE(Bluesky()->IsTicked());
}

// A text written in the row for Bluesky is the record's text, with facets
// over the bytes of its address and hashtag, and the card of the fields;
// the draft keeps it.
TEST_F(BlueskyWindowPdsTest, ATextWrittenInTheRowIsWhatTheRecordHolds) {
  const PdsAccount account = MakeAccount("written");
  CurlExchanger http;
  ConnectBlueskyAccount(http, *keyring_, proxy_->BaseUrl(), account.handle, account.appPassword);
  ASSERT_TRUE(accounts_->Save(KeptAccount{account.handle, proxy_->BaseUrl()}));
  StartWindow();
  ShowOnlyBluesky();
  ClickBlueskyWithTheArticle();
  ASSERT_TRUE(PumpUntil([&] { return Row() && Row()->IsShown() && PublishingShown(); }));
  const PostTexts texts = Article();
  EXPECT_EQ(Row()->Text()->GetValue().utf8_string(),
            BuildBlueskyPost(ShippedService("bluesky"), texts).text);

  const std::string typed =
      "Своими словами \U0001F44D\U0001F3FD: https://blog.example/другая?a=1 #свой_тег";
  Row()->Text()->SetValue(wxString::FromUTF8(typed));
  const BlueskyPost expected = BuildEditedBlueskyPost(texts, typed);
  EXPECT_EQ(Row()->Count()->GetLabelText().utf8_string(), CountText(expected));
  ASSERT_TRUE(window_->Network<BlueskyPublishing>().CanPublish());
  PressPublishTicked();
  ASSERT_TRUE(PumpUntil([&] { return Row()->NoticeText().rfind("Опубликовано", 0) == 0; }, 60000))
      << Row()->NoticeText();

  const json posts = ListPosts(account.did);
  ASSERT_EQ(posts.size(), 1u);
  const json& record = posts[0]["value"];
  EXPECT_EQ(record["text"], typed);
  ASSERT_EQ(record["facets"].size(), 2u) << record.dump();
  const std::size_t link = typed.find("https://");
  EXPECT_EQ(record["facets"][0]["index"]["byteStart"], link);
  EXPECT_EQ(record["facets"][0]["index"]["byteEnd"], typed.find(" #"));
  EXPECT_EQ(record["facets"][0]["features"][0]["uri"], "https://blog.example/другая?a=1");
  EXPECT_EQ(record["facets"][1]["index"]["byteStart"], typed.find("#"));
  EXPECT_EQ(record["facets"][1]["index"]["byteEnd"], typed.size());
  EXPECT_EQ(record["facets"][1]["features"][0]["tag"], "свой_тег");
  EXPECT_EQ(record["embed"]["external"]["uri"], texts.url);
  EXPECT_EQ(record["embed"]["external"]["title"], texts.title);
  EXPECT_TRUE(PumpUntil([&] {
    const auto edited = drafts_->Load().draft.edited;
    return edited.count("bluesky") && edited.at("bluesky") == typed;
  }));
}

// A refused createRecord may be the answer to a record already made: the
// repository is asked before the refusal stands, and the post is made once
// whichever it was, through a second press too.
TEST_F(BlueskyWindowPdsTest, ARefusedRecordIsLookedUpAndThePostIsMadeOnce) {
  const PdsAccount account = MakeAccount("refused");
  CurlExchanger http;
  ConnectBlueskyAccount(http, *keyring_, proxy_->BaseUrl(), account.handle, account.appPassword);
  ASSERT_TRUE(accounts_->Save(KeptAccount{account.handle, proxy_->BaseUrl()}));
  StartWindow();
  struct Case {
    const char* pass;  // "1": the PDS made the record before the refusal
    const char* page;
    bool made;
  };
  const Case cases[] = {{"1", "made", true}, {"0", "refused", false}};
  std::size_t records = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    PostTexts texts = Article();
    texts.url = proxy_->BaseUrl() + "/article/" + c.page;
    SetTexts(texts.url, texts.title, texts.description, texts.tags);
    ClickInColumn(Bluesky());
    ASSERT_TRUE(PumpUntil([&] { return Row() && Row()->IsShown() && PublishingShown(); }));
    const int lookedUp = Requests("com.atproto.repo.getRecord");
    const int sent = Requests("com.atproto.repo.createRecord");
    proxy_->Control(std::string("/_control/reject-create?pass=") + c.pass);
    PressPublishTicked();
    ASSERT_TRUE(PumpUntil(
        [&] {
          return !window_->Network<BlueskyPublishing>().Sending() &&
                 Requests("com.atproto.repo.createRecord") > sent;
        },
        60000))
        << "the press arrived";
    EXPECT_GT(Requests("com.atproto.repo.getRecord"), lookedUp) << "the repository was asked";
    const std::string notice = Row()->NoticeText();
    const auto outcome = [&] {
      std::string setAside;
      auto history = PostHistory::Open(historyFile_, &setAside);
      return history->LatestForAddress(texts.url).at(kBlueskyServiceId);
    };
    if (c.made) {
      const auto published = window_->Network<BlueskyPublishing>().Published(texts.url);
      ASSERT_TRUE(published) << notice;
      EXPECT_EQ(notice, "Опубликовано (ответ сервера потерялся, пост найден в Bluesky): " +
                            published->link);
      EXPECT_EQ(published->link, PublishedPostLink(account.handle, published->recordKey));
      EXPECT_FALSE(window_->Network<BlueskyPublishing>().CanPublish());
    } else {
      EXPECT_EQ(outcome().state, OutcomeState::kFailed);
      EXPECT_NE(notice.find("Could not create record"), std::string::npos) << notice;
      EXPECT_TRUE(window_->Network<BlueskyPublishing>().CanPublish());
    }
    EXPECT_EQ(ListPosts(account.did).size(), records + (c.made ? 1 : 0));

    // The second press: a post found is not sent again; one refused goes
    // now, under a key of its own.
    const int creates = Requests("com.atproto.repo.createRecord");
    window_->Network<BlueskyPublishing>().Publish();
    ASSERT_TRUE(PumpUntil([&] { return !window_->Network<BlueskyPublishing>().Sending(); }, 60000));
    EXPECT_EQ(Requests("com.atproto.repo.createRecord"), creates + (c.made ? 0 : 1));
    EXPECT_EQ(outcome().state, OutcomeState::kPosted);
    ++records;
    EXPECT_EQ(ListPosts(account.did).size(), records);
    window_->Publishing()->Hide();
  }
}

TEST_F(BlueskyWindowPdsTest, AWrongAppPasswordIsToldAndNothingIsKept) {
  const PdsAccount account = MakeAccount("wrong");
  StartWindow();
  const std::string status = ConnectInDialog(account, "aaaa-bbbb-cccc-dddd");
  // The page with the fields is where they are checked: it does not send
  // the user to the window they are in.
  EXPECT_EQ(status.rfind("Bluesky не принял имя или пароль приложения. Проверьте имя и пароль "
                         "приложения в полях выше (пароль приложения, а не основной пароль) и "
                         "нажмите «подключить» ещё раз.",
                         0),
            0u)
      << status;
  EXPECT_EQ(status.find("«учётные записи»"), std::string::npos) << status;
  EXPECT_NE(status.find("Ответ сервера: "), std::string::npos) << status;
  EXPECT_EQ(Requests("com.atproto.server.createSession"), 1);
  EXPECT_FALSE(window_->Network<BlueskyPublishing>().Connected());
  EXPECT_FALSE(accounts_->Load().bluesky);
  EXPECT_FALSE(Kept(account));
  EXPECT_TRUE(Dialog()->ConnectButton()->IsEnabled());

  // Not connected: the share page, as before.
  wxGetTopLevelParent(Dialog())->Hide();
  ClickBlueskyWithTheArticle();
  ASSERT_TRUE(PumpUntil([&] { return AtSharePage(); }));
  EXPECT_EQ(Row(), nullptr);
}

TEST_F(BlueskyWindowPdsTest, ARevokedAppPasswordIsToldWithTheAccountsDialogOffered) {
  PdsAccount account = MakeAccount("revoked");
  StartWindow();
  ASSERT_EQ(ConnectInDialog(account, account.appPassword).rfind("Подключено", 0), 0u);
  wxGetTopLevelParent(Dialog())->Hide();
  RevokeAppPassword(account, account.appPasswordName);
  // The session kept from connecting has run out too, as it would after a
  // while: a refresh and a new login with the kept password are refused.
  json secret = json::parse(*Kept(account));
  secret["accessJwt"] = "expired.access.token";
  keyring_->Store(kBlueskyServiceId, KeyringAccountName(proxy_->BaseUrl(), account.handle), "test",
                  secret.dump());

  ClickBlueskyWithTheArticle();
  ASSERT_TRUE(PumpUntil([&] { return Row() && Row()->IsShown() && PublishingShown(); }));
  PressPublishTicked();
  ASSERT_TRUE(PumpUntil(
      [&] {
        return !window_->Network<BlueskyPublishing>().Sending() && !Row()->NoticeText().empty() &&
               Row()->NoticeText().rfind("Публикую", 0) != 0;
      },
      60000));
  const std::string notice = Row()->NoticeText();
  EXPECT_EQ(notice.rfind("Bluesky больше не принимает сохранённый пароль приложения", 0), 0u)
      << notice;
  EXPECT_TRUE(Row()->AccountsButton()->IsShown());
  EXPECT_TRUE(window_->Network<BlueskyPublishing>().CanPublish())
      << "the draft stays, to post later";
  EXPECT_EQ(ListPosts(account.did).size(), 0u);
  EXPECT_FALSE(Bluesky()->IsTicked());
  Click(Row()->AccountsButton());
  ASSERT_TRUE(PumpUntil([&] { return Dialog()->IsShownOnScreen(); }));
}

TEST_F(BlueskyWindowPdsTest, AKeyringFailureTheProgramDidNotForeseeIsToldInRussian) {
  const PdsAccount account = MakeAccount("boom");
  auto failingStore = std::make_shared<FailingSecretStore>();
  FailingSecretStore& failing = *failingStore;
  secrets_ = failingStore;
  StartWindow();
  testing::internal::CaptureStderr();
  const std::string status = ConnectInDialog(account, account.appPassword);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Requests("com.atproto.server.createSession"), 1) << "the login itself went through";
  EXPECT_EQ(failing.Calls(), 1);
  EXPECT_EQ(status,
            "Учётная запись Bluesky не подключена из-за непредвиденной ошибки программы. "
            "Попробуйте подключить её ещё раз.");
  EXPECT_EQ(FailuresTold(errors), 1u) << errors;
  EXPECT_FALSE(window_->Network<BlueskyPublishing>().Connected());
  EXPECT_FALSE(accounts_->Load().bluesky);
}

using BlueskyWindowNoKeyring = BlueskyWindowPdsTest;

TEST_F(BlueskyWindowNoKeyring, TheNoticeAndTheSharePageStillOpens) {
  const PdsAccount account = MakeAccount("nokeys");
  StartWindow();
  const std::string status = ConnectInDialog(account, account.appPassword);
  EXPECT_EQ(status.rfind("Нет службы хранения паролей рабочего стола (Secret Service)", 0), 0u)
      << status;
  EXPECT_EQ(Requests("com.atproto.server.createSession"), 1) << "the login itself went through";
  EXPECT_FALSE(window_->Network<BlueskyPublishing>().Connected());
  EXPECT_FALSE(accounts_->Load().bluesky);

  wxGetTopLevelParent(Dialog())->Hide();
  ClickBlueskyWithTheArticle();
  ASSERT_TRUE(PumpUntil([&] { return AtSharePage(); }));
  EXPECT_EQ(Row(), nullptr);
  EXPECT_TRUE(Bluesky()->IsTicked());
}

TEST_F(BlueskyWindowPdsTest, APostWhoseSendingCannotBeWrittenDownIsNotSent) {
  // One post the history knows already (its share page was opened), one new.
  const PostTexts known = Article();
  PostTexts fresh = Article();
  fresh.title = "Новый пост";
  {
    auto history = PostHistory::Open(historyFile_, nullptr);
    ASSERT_TRUE(history);
    history->Record(history->AddPost(known, 1), {"vk", OutcomeState::kOpened, "", 1, "", ""});
  }
  const PdsAccount account = MakeAccount("locked");
  CurlExchanger http;
  ConnectBlueskyAccount(http, *keyring_, proxy_->BaseUrl(), account.handle, account.appPassword);
  ASSERT_TRUE(accounts_->Save(KeptAccount{account.handle, proxy_->BaseUrl()}));
  StartWindow();
  ShowOnlyBluesky();
  for (const PostTexts& texts : {known, fresh}) {
    SCOPED_TRACE(texts.title);
    SetTexts(texts.url, texts.title, texts.description, texts.tags);
    ClickInColumn(Bluesky());
    ASSERT_TRUE(PumpUntil([&] { return Row() && Row()->IsShown() && PublishingShown(); }));
    // Another program writes in the history meanwhile and keeps it.
    HistoryLock lock(historyFile_);
    ASSERT_TRUE(lock.Held());
    const std::string before = Row()->NoticeText();
    PressPublishTicked();
    EXPECT_TRUE(PumpUntil(
        [&] {
          return Row()->NoticeText() != before && !window_->Network<BlueskyPublishing>().Sending();
        },
        30000))
        << "the press arrived";
    EXPECT_EQ(Row()->NoticeText(),
              "История не записывается: пост не отправлен, чтобы не отправить его дважды.");
    EXPECT_TRUE(window_->Network<BlueskyPublishing>().CanPublish());
    window_->Publishing()->Hide();
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
  EXPECT_EQ(Requests("com.atproto.repo.createRecord"), 0);
  EXPECT_EQ(ListPosts(account.did).size(), 0u);

  // With the history free again the post goes, once.
  ClickInColumn(Bluesky());
  ASSERT_TRUE(PumpUntil([&] { return Row()->IsShown() && PublishingShown(); }));
  PressPublishTicked();
  ASSERT_TRUE(PumpUntil([&] { return Row()->NoticeText().rfind("Опубликовано", 0) == 0; }, 60000))
      << Row()->NoticeText();
  EXPECT_EQ(ListPosts(account.did).size(), 1u);
}

TEST_F(BlueskyWindowPdsTest, WithoutAHistoryALostAnswerIsFoundNotSentAgain) {
  // The data folder cannot be made: its place is taken by a file.
  const std::string blocked = MakeTempDir("data-blocked") + "/Quillbay";
  std::ofstream(blocked) << "a file, not a folder";
  historyFile_ = blocked + "/history.sqlite";
  const PdsAccount account = MakeAccount("nohistory");
  CurlExchanger http;
  ConnectBlueskyAccount(http, *keyring_, proxy_->BaseUrl(), account.handle, account.appPassword);
  ASSERT_TRUE(accounts_->Save(KeptAccount{account.handle, proxy_->BaseUrl()}));
  StartWindow();
  ShowOnlyBluesky();
  ClickBlueskyWithTheArticle();
  ASSERT_TRUE(PumpUntil([&] { return Row() && Row()->IsShown() && PublishingShown(); }));
  const std::string noHistory =
      "История публикаций не ведётся: после перезапуска программа не узнает, что уже отправлено.";
  EXPECT_EQ(Row()->NoticeText(), noHistory);

  // The record is made and its answer lost; the look-up that follows is
  // refused too, so the press ends not knowing.
  proxy_->Control("/_control/swallow-create");
  proxy_->Control("/_control/hold-create");
  PressPublishTicked();
  ASSERT_TRUE(window_->Network<BlueskyPublishing>().Sending()) << "the press arrived";
  ASSERT_TRUE(PumpUntil([&] { return Requests("com.atproto.repo.createRecord") == 1; }, 30000));
  proxy_->Control("/_control/limit?reset=" + std::to_string(std::time(nullptr) + 60));
  proxy_->Control("/_control/release");
  ASSERT_TRUE(PumpUntil([&] { return !window_->Network<BlueskyPublishing>().Sending(); }, 60000));
  const std::string lost = Row()->NoticeText();
  EXPECT_NE(lost.rfind("Опубликовано", 0), 0u) << lost;
  EXPECT_NE(lost.find(noHistory), std::string::npos) << lost;
  ASSERT_EQ(ListPosts(account.did).size(), 1u) << "the answer was lost, not the post";

  // The press the notice asks for finds the post under the same key.
  PressPublishTicked();
  ASSERT_TRUE(PumpUntil([&] { return Row()->NoticeText().rfind("Опубликовано", 0) == 0; }, 60000))
      << Row()->NoticeText();
  EXPECT_NE(Row()->NoticeText().find("пост найден в Bluesky"), std::string::npos)
      << Row()->NoticeText();
  EXPECT_EQ(Requests("com.atproto.repo.createRecord"), 1);
  EXPECT_EQ(ListPosts(account.did).size(), 1u);
  EXPECT_TRUE(fs::is_regular_file(blocked)) << "the file in the way is left alone";
}

// The row's own pictures with their descriptions: the record holds them as
// app.bsky.embed.images, each alt as typed (an empty one empty) and each
// blob in the repository, and the row says what went.
TEST_F(BlueskyWindowPdsTest, TwoPicturesWithTheirDescriptionsAreTheRecordsImages) {
  const PdsAccount account = MakeAccount("pictures");
  CurlExchanger http;
  ConnectBlueskyAccount(http, *keyring_, proxy_->BaseUrl(), account.handle, account.appPassword);
  ASSERT_TRUE(accounts_->Save(KeptAccount{account.handle, proxy_->BaseUrl()}));
  const std::string folder = MakeTempDir("pictures");
  const std::string wide = folder + "/wide.png";
  const std::string tall = folder + "/tall.png";
  WriteBytes(wide, BlackPng(300, 200));
  WriteBytes(tall, BlackPng(100, 250));
  StartWindow();
  ShowOnlyBluesky();
  ClickBlueskyWithTheArticle();
  ASSERT_TRUE(PumpUntil([&] { return Row() && Row()->IsShown() && PublishingShown(); }));
  RowPicturesPanel* pictures = Row()->Pictures();
  ASSERT_NE(pictures, nullptr);
  RowPicturesPanel::AnswerNextPick({wide, tall});
  pictures->Source()->SetSelection(2);
  wxCommandEvent chosen(wxEVT_CHOICE, pictures->Source()->GetId());
  chosen.SetEventObject(pictures->Source());
  chosen.SetInt(2);
  pictures->Source()->ProcessWindowEvent(chosen);
  ASSERT_TRUE(PumpUntil([&] { return pictures->AltFields().size() == 2; }));
  pictures->AltFields()[0]->SetValue(wxString::FromUTF8("Чёрный прямоугольник «широкий»"));

  ASSERT_TRUE(window_->Network<BlueskyPublishing>().CanPublish());
  PressPublishTicked();
  ASSERT_TRUE(PumpUntil([&] { return Row()->NoticeText().rfind("Опубликовано", 0) == 0; }, 60000))
      << Row()->NoticeText();
  EXPECT_NE(Row()->StateLine()->GetLabelText().utf8_string().find(", 2 картинки"),
            std::string::npos)
      << Row()->StateLine()->GetLabelText().utf8_string();

  const json posts = ListPosts(account.did);
  ASSERT_EQ(posts.size(), 1u);
  const json& embed = posts[0]["value"]["embed"];
  ASSERT_EQ(embed["$type"], "app.bsky.embed.images") << embed.dump();
  ASSERT_EQ(embed["images"].size(), 2u);
  EXPECT_EQ(embed["images"][0]["alt"], "Чёрный прямоугольник «широкий»");
  EXPECT_EQ(embed["images"][1]["alt"], "");
  EXPECT_EQ(embed["images"][0]["aspectRatio"]["width"], 300);
  EXPECT_EQ(embed["images"][1]["aspectRatio"]["height"], 250);
  for (const json& image : embed["images"])
    EXPECT_FALSE(GetBlob(account.did, image["image"]["ref"]["$link"]).empty());
  // The link stays in the text's facets.
  EXPECT_NE(posts[0]["value"]["facets"].dump().find(Article().url), std::string::npos);
}

// A written text too long for one post goes "цепочкой": the parts shown in
// the row, each a record whose reply points at the first and the one before.
TEST_F(BlueskyWindowPdsTest, ATooLongTextGoesAsAThreadOfReplies) {
  const PdsAccount account = MakeAccount("thread");
  CurlExchanger http;
  ConnectBlueskyAccount(http, *keyring_, proxy_->BaseUrl(), account.handle, account.appPassword);
  ASSERT_TRUE(accounts_->Save(KeptAccount{account.handle, proxy_->BaseUrl()}));
  StartWindow();
  ShowOnlyBluesky();
  ClickBlueskyWithTheArticle();
  ASSERT_TRUE(PumpUntil([&] { return Row() && Row()->IsShown() && PublishingShown(); }));
  EXPECT_FALSE(Row()->ThreadTick()->IsShown()) << "the template's post fits";

  std::string typed;
  for (int i = 1; i <= 12; ++i)
    typed += "Предложение номер " + std::to_string(i) + " о дороге на север и обратно. ";
  typed += "Конец.";
  Row()->Text()->SetValue(wxString::FromUTF8(typed));
  ASSERT_TRUE(Row()->ThreadTick()->IsShown());
  EXPECT_FALSE(window_->Network<BlueskyPublishing>().CanPublish()) << "too long for one post";
  Row()->ThreadTick()->SetValue(true);
  wxCommandEvent ticked(wxEVT_CHECKBOX, Row()->ThreadTick()->GetId());
  ticked.SetEventObject(Row()->ThreadTick());
  ticked.SetInt(1);
  Row()->ThreadTick()->ProcessWindowEvent(ticked);
  const std::string shown = Row()->ThreadParts()->GetLabelText().utf8_string();
  EXPECT_NE(shown.find("Пост 1 из 3"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Пост 3 из 3"), std::string::npos) << shown;
  ASSERT_TRUE(window_->Network<BlueskyPublishing>().CanPublish());

  PressPublishTicked();
  ASSERT_TRUE(PumpUntil([&] { return Row()->NoticeText().rfind("Опубликовано", 0) == 0; }, 60000))
      << Row()->NoticeText();
  EXPECT_NE(Row()->StateLine()->GetLabelText().utf8_string().find(", цепочка из 3 постов"),
            std::string::npos)
      << Row()->StateLine()->GetLabelText().utf8_string();

  const json listed = ListPosts(account.did);
  ASSERT_EQ(listed.size(), 3u);
  // In the thread's order: the one that answers none, then each one's
  // answer.
  std::vector<json> posts;
  for (const json& post : listed)
    if (!post["value"].contains("reply")) posts.push_back(post);
  ASSERT_EQ(posts.size(), 1u);
  while (posts.size() < 3) {
    const std::size_t before = posts.size();
    for (const json& post : listed)
      if (post["value"].contains("reply") &&
          post["value"]["reply"]["parent"]["uri"] == posts.back()["uri"])
        posts.push_back(post);
    ASSERT_EQ(posts.size(), before + 1) << listed.dump();
  }
  for (int i = 1; i < 3; ++i) {
    const json& reply = posts[i]["value"]["reply"];
    EXPECT_EQ(reply["root"]["uri"], posts[0]["uri"]) << i;
    EXPECT_EQ(reply["root"]["cid"], posts[0]["cid"]) << i;
    EXPECT_EQ(reply["parent"]["cid"], posts[i - 1]["cid"]) << i;
  }
  EXPECT_EQ(posts[0]["value"]["text"].get<std::string>().rfind("Предложение номер 1 ", 0), 0u);
  EXPECT_NE(posts[2]["value"]["text"].get<std::string>().find("Конец. 3/3"), std::string::npos);
}

}  // namespace
}  // namespace quillbay::test
