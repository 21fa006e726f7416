// Mastodon in the real window against the tests' own strict server
// (tests/fixtures/mastodon_server.py), which the engine reaches as the
// server it is, with the keyring of the test's own D-Bus session: the
// sign-in on the server's own page in the program's view with its redirect
// caught (denied; a forged answer dropped while the sign-in waits; a failed
// step said as such), the token in the keyring and in no file, revoked on
// the server by "выйти";
// the exact status posted once under its Idempotency-Key through a lost
// answer and a failed press, its visibility and tick after the window is
// made anew; a post left under way past the hour the server keeps its key
// looked for before it goes again; each refusal told once; a revoked token,
// whichever call met it, leading to the sign-in again or to "выйти".
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbook.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "common/russian_counts.h"
#include "network/network_support.h"
#include "networks/mastodon/mastodon_account.h"
#include "networks/mastodon/mastodon_account_panel_ui.h"
#include "networks/mastodon/mastodon_notices.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/mastodon/mastodon_status.h"
#include "posting/accounts_dialog_ui.h"
#include "posting/journal_window_ui.h"
#include "posting/post_row_ui.h"
#include "posting/row_pictures_ui.h"
#include "publishing/post_history.h"
#include "publishing/secret_store.h"
#include "support/failing_secret_store.h"
#include "support/history_lock.h"
#include "support/main_window_fixture.h"
#include "support/png_file.h"
#include "support/shipped_service.h"
#include "support/test_environment.h"
#include "support/test_files.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

using nlohmann::json;
using Kind = MastodonError::Kind;

// Pictures for the documentation, by hand: QB_MASTODON_SCREENSHOTS=<folder>.
const char* ShotsFolder() { return std::getenv("QB_MASTODON_SCREENSHOTS"); }

class MastodonWindowTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    server_ = std::make_unique<FixtureServer>("mastodon_server.py");
    // The engine asks the server for its own addresses, as it would a real
    // one's; the service pages' stand-in is not needed here.
    WebKitBrowserHost::UseHttpProxyForAllViews(server_->BaseUrl());
    secrets_ = keyring_;
  }

  void TearDown() override {
    MainWindowFixture::TearDown();
    keyring_->Remove(kMastodonAppServiceId, server_->BaseUrl());
    DisconnectMastodonAccount(*keyring_, server_->BaseUrl(), Name());
  }

  void StartWindow() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
  }

  void Restart() {
    window_->Destroy();
    window_ = nullptr;
    PumpFor(100);
    StartWindow();
  }

  std::string Name() const { return "alice@127.0.0.1:" + std::to_string(server_->port()); }
  MastodonPublishing& Mastodon() const { return window_->Network<MastodonPublishing>(); }
  MastodonAccountPanel* Panel() const { return Mastodon().AccountsPanel(); }
  PostRow* Row() const { return Mastodon().Row(); }
  bool RowShown() const { return Row() && Row()->IsShown() && PublishingShown(); }
  FlatButton* Button() const { return window_->ServiceButton("mastodon"); }
  std::string Uri() const { return window_->Browser().CurrentUri(); }
  std::string Status() const { return Panel() ? Panel()->StatusText() : std::string(); }
  bool OnAuthorizePage() const {
    return Uri().rfind(server_->BaseUrl() + "/oauth/authorize?", 0) == 0 &&
           !window_->Browser().IsLoading();
  }
  int Requests(const std::string& what) {
    return ControlJson(*server_, "/_control/requests").value(what, 0);
  }
  json Statuses() { return ControlJson(*server_, "/_control/statuses"); }

  std::optional<std::string> KeptToken() {
    const auto kept =
        keyring_->Lookup(kMastodonServiceId, MastodonKeyringAccount(server_->BaseUrl(), Name()));
    if (!kept) return std::nullopt;
    return json::parse(*kept).value("access_token", "");
  }

  // "войти" on the Mastodon page of "учётные записи" with the server typed
  // (or as the page offers it); true once the server's authorize page is on
  // show in the view.
  bool PressSignIn(bool typeServer = true) {
    Mastodon().ShowAccountsDialog();
    if (!PumpUntil([&] { return Panel() && Panel()->IsShownOnScreen(); })) return false;
    if (typeServer && Panel()->ServerField()->IsEnabled())
      Panel()->ServerField()->SetValue(wxString::FromUTF8(server_->BaseUrl()));
    Click(Panel()->SignInButton());
    return PumpUntil([&] { return OnAuthorizePage() && WaitForPageText("Authorization required"); },
                     20000);
  }

  // What the user does on the server's page: the login form, then a button.
  void AnswerOnThePage(const std::string& button) {
    EXPECT_EQ(Script("document.getElementById('username').value = 'alice';"
                     "document.getElementById('password').value = 'correct horse';"
                     "document.getElementById(request).click(); return 'pressed';",
                     button),
              "pressed");
  }

  // Waits for the dialog's line to tell the sign-in's end.
  std::string SignInOutcome() {
    EXPECT_TRUE(PumpUntil([&] { return !Mastodon().SigningIn(); }, 30000)) << Status();
    return Status();
  }

  void SignIn() {
    ASSERT_TRUE(PressSignIn());
    AnswerOnThePage("authorize");
    ASSERT_EQ(SignInOutcome().rfind("Вход выполнен", 0), 0u) << Status();
  }

  PostTexts Article(const std::string& page = "p") const {
    return {"http://blog.example/2024/" + page + "?a=1&b=%D0%B0&c=100%25#part",
            "Статья «о кириллице» & ещё", "Описание статьи: ёлки, щи и «кавычки»",
            "мой блог, Путешествия по России"};
  }

  void Type(const PostTexts& texts) {
    SetTexts(texts.url, texts.title, texts.description, texts.tags);
  }

  // The Mastodon button: the row, with the server's limits counted.
  void OpenRow() {
    ClickInColumn(Button());
    ASSERT_TRUE(PumpUntil([&] { return RowShown(); }));
    ASSERT_TRUE(PumpUntil([&] { return Mastodon().CanPublish(); }, 20000)) << Row()->NoticeText();
  }

  // "опубликовать отмеченные"; the notice once the server has been asked.
  std::string Publish() {
    const int before = Requests("POST /api/v1/statuses");
    PressPublishTicked();
    EXPECT_TRUE(PumpUntil(
        [&] { return !Mastodon().Sending() && Requests("POST /api/v1/statuses") > before; }, 60000))
        << "the press arrived";
    return Row()->NoticeText();
  }

  void Choose(int index) {
    wxChoice* choice = Row()->Choice();
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(event);
  }

  std::optional<ServiceOutcome> Latest(const std::string& url) {
    std::string setAside;
    auto history = PostHistory::Open(historyFile_, &setAside);
    if (!history) return std::nullopt;
    const auto latest = history->LatestForAddress(url);
    const auto it = latest.find(kMastodonServiceId);
    if (it == latest.end()) return std::nullopt;
    return it->second;
  }

  // Moves the times of the history's Mastodon outcomes back, as if the
  // program had been closed that long; the window's own connection goes on.
  void AgeHistory(std::int64_t seconds) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(historyFile_.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const std::string sql =
        "UPDATE outcomes SET at = at - " + std::to_string(seconds) + " WHERE service = 'mastodon'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    EXPECT_GT(sqlite3_changes(db), 0);
    sqlite3_close(db);
  }

  // "опубликовать отмеченные" for a post that may need its look-up: the notice once
  // the server has been asked for the account's statuses or sent a status.
  std::string PressAgain() {
    const auto asked = [&] {
      return Requests("GET /api/v1/accounts/109348/statuses") +
             Requests("GET /api/v1/accounts/verify_credentials") +
             Requests("POST /api/v1/statuses");
    };
    const int before = asked();
    PressPublishTicked();
    EXPECT_TRUE(PumpUntil([&] { return !Mastodon().Sending() && asked() > before; }, 60000))
        << "the press arrived";
    return Row()->NoticeText();
  }

  std::shared_ptr<KeyringSecretStore> keyring_ = std::make_shared<KeyringSecretStore>();
  std::unique_ptr<FixtureServer> server_;
};

TEST_F(MastodonWindowTest, TheSignInOnTheServersPageIsCaughtAndKeepsTheTokenOnlyInTheKeyring) {
  StartWindow();
  const std::string elsewhere = server_->BaseUrl() + "/@alice";
  struct Case {
    const char* what;
    std::string before;  // the page on show; "": the start page
    std::function<void()> answer;
    const char* said;  // how the dialog's line begins
  };
  const Case cases[] = {
      // The start page on show, as after the program's start.
      {"denied", "", [&] { AnswerOnThePage("deny"); },
       "Вход в Mastodon не состоялся: доступ не разрешён (ответ сервера: access_denied"},
      {"allowed", elsewhere, [&] { AnswerOnThePage("authorize"); },
       "Вход выполнен: Алиса (alice@127.0.0.1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before.empty()) {
      ASSERT_TRUE(WaitForPageText("Анна"));
    } else {
      window_->Browser().Navigate(c.before);
      ASSERT_TRUE(PumpUntil([&] { return Uri() == c.before && !window_->Browser().IsLoading(); }));
    }
    ASSERT_TRUE(PressSignIn()) << Status();
    EXPECT_FALSE(Panel()->IsShownOnScreen()) << "the page is not hidden by the dialog";
    if (std::string(c.what) == "allowed" && ShotsFolder())
      SaveShot(window_, std::string(ShotsFolder()) + "/mastodon-sign-in.png");
    c.answer();
    EXPECT_EQ(SignInOutcome().rfind(c.said, 0), 0u) << Status();
    EXPECT_TRUE(PumpUntil([&] { return Panel()->IsShownOnScreen(); })) << "back with the outcome";
    // The view goes back to what it showed; the redirect was never loaded.
    if (c.before.empty())
      EXPECT_TRUE(WaitForPageText("Анна")) << Uri();
    else
      EXPECT_TRUE(PumpUntil([&] { return Uri() == c.before; })) << Uri();
    EXPECT_NE(Uri().rfind("ru.quillbay", 0), 0u) << Uri();
    EXPECT_TRUE(std::none_of(opener_.opened.begin(), opener_.opened.end(), [](const auto& a) {
      return a.rfind("ru.quillbay", 0) == 0;
    })) << "never handed to the desktop";
    EXPECT_EQ(Requests("POST /oauth/token"), std::string(c.what) == "allowed" ? 1 : 0);
  }

  // Registered once for the two sign-ins; the account in the settings,
  // its token in the keyring and in no file of the program's folders.
  EXPECT_EQ(Requests("POST /api/v1/apps"), 1);
  EXPECT_EQ(accounts_->Load().mastodon, (KeptAccount{Name(), server_->BaseUrl()}));
  const auto token = KeptToken();
  ASSERT_TRUE(token && token->size() >= 20);
  EXPECT_EQ(FilesHolding(*token), std::vector<std::string>{});
  EXPECT_FALSE(Panel()->SignInButton()->IsEnabled());
  EXPECT_TRUE(Panel()->SignOutButton()->IsEnabled());
  // The Bluesky page is still the dialog's first.
  auto* dialog = dynamic_cast<AccountsDialog*>(wxGetTopLevelParent(Panel()));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->Pages()->GetPageCount(), 4u);
  EXPECT_EQ(dialog->Pages()->GetPageText(0), "Bluesky");
  EXPECT_EQ(dialog->Pages()->GetPageText(1), "Mastodon");
  EXPECT_EQ(dialog->Pages()->GetPageText(2), "Telegram");
  EXPECT_EQ(dialog->Pages()->GetPageText(3), wxString::FromUTF8("ВКонтакте"));
}

TEST_F(MastodonWindowTest, AnAnswerWithAnotherStateIsDroppedAndTheSignInWaitsForTheServers) {
  StartWindow();
  ASSERT_TRUE(PressSignIn()) << Status();
  const std::string forged = "ru.quillbay.quillbay:/mastodon-sign-in?code=abcdef&state=forged";
  struct Case {
    const char* what;
    const char* script;  // run in the authorize page, with `request` the forged address
  };
  const Case cases[] = {
      {"the page", "location.href = request; return 1;"},
      {"a frame in it",
       "const f = document.createElement('iframe'); f.src = request;"
       "document.body.appendChild(f); return 1;"},
      {"a link to a new window",
       "const a = document.createElement('a'); a.href = request; a.target = '_blank';"
       "document.body.appendChild(a); a.click(); return 1;"},
  };
  int dropped = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Script(c.script, forged), "1");
    ASSERT_TRUE(PumpUntil(
        [&] { return Mastodon().RefusedRedirects() > dropped || !Mastodon().SigningIn(); }, 20000))
        << "the forged address reached the view";
    EXPECT_TRUE(Mastodon().SigningIn()) << Status();
    dropped = Mastodon().RefusedRedirects();
  }
  EXPECT_EQ(dropped, 3);
  EXPECT_TRUE(PumpUntil([&] { return OnAuthorizePage(); })) << Uri();
  EXPECT_FALSE(Panel()->IsShownOnScreen()) << "the dialog still steps aside";
  EXPECT_EQ(Requests("POST /oauth/token"), 0);

  AnswerOnThePage("authorize");
  EXPECT_EQ(SignInOutcome().rfind("Вход выполнен: Алиса (alice@127.0.0.1:", 0), 0u) << Status();
  EXPECT_EQ(Requests("POST /oauth/token"), 1);
  EXPECT_EQ(accounts_->Load().mastodon, (KeptAccount{Name(), server_->BaseUrl()}));
  EXPECT_TRUE(std::none_of(opener_.opened.begin(), opener_.opened.end(), [](const auto& a) {
    return a.rfind("ru.quillbay", 0) == 0;
  })) << "never handed to the desktop";
}

TEST_F(MastodonWindowTest, AFailedSignInSaysWhichStepFailedAndThatTryingAgainIsSafe) {
  StartWindow();
  struct Case {
    const char* what;
    const char* failure;  // the server's next answers
    bool registered;      // the failure comes after the user's "Authorize"
    const char* step;     // what the line says failed
    const char* reason;   // the server's words, or "" for none
  };
  const Case cases[] = {
      {"the registration, 503", "status=503", false, "не смогла зарегистрироваться", "HTTP 503"},
      {"the registration, not JSON", "status=200", false, "не смогла зарегистрироваться",
       "ответил непонятно"},
      {"the registration, 422", "status=422", false, "не смогла зарегистрироваться",
       "Validation failed"},
      {"the account after Authorize, 502", "status=502", true, "не получила доступа", "HTTP 502"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int registrations = Requests("POST /api/v1/apps");
    if (c.registered) {
      ASSERT_TRUE(PressSignIn()) << Status();
      server_->Control(std::string("/_control/fail-next?") + c.failure);
      AnswerOnThePage("authorize");
    } else {
      Mastodon().ShowAccountsDialog();
      ASSERT_TRUE(PumpUntil([&] { return Panel() && Panel()->IsShownOnScreen(); }));
      Panel()->ServerField()->SetValue(wxString::FromUTF8(server_->BaseUrl()));
      server_->Control(std::string("/_control/fail-next?") + c.failure);
      Click(Panel()->SignInButton());
      ASSERT_TRUE(PumpUntil([&] { return Requests("POST /api/v1/apps") > registrations; }))
          << "the press arrived";
    }
    const std::string said = SignInOutcome();
    EXPECT_EQ(said.rfind("Вход в Mastodon не", 0), 0u) << said;
    EXPECT_NE(said.find(c.step), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_NE(said.find("попробовать ещё раз: это безопасно"), std::string::npos) << said;
    EXPECT_EQ(said.find("пост"), std::string::npos) << "a sign-in posts nothing: " << said;
    EXPECT_FALSE(Mastodon().Connected());
    EXPECT_TRUE(Panel()->SignInButton()->IsEnabled());
  }
  // And trying again is indeed safe: the next press signs in.
  ASSERT_NO_FATAL_FAILURE(SignIn());
  EXPECT_EQ(Statuses().size(), 0u);
}

TEST_F(MastodonWindowTest,
       TheExactStatusGoesOnceUnderItsKeyAndItsVisibilityAndTickOutliveTheWindow) {
  StartWindow();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  wxGetTopLevelParent(Panel())->Hide();
  // 25 a link: "за 25 знаков", not the "знака" of 23.
  server_->Control("/_control/limits?max=300&per_url=25");
  const PostTexts texts = Article();
  Type(texts);
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  const MastodonStatusText expected =
      BuildMastodonStatus(ShippedService("mastodon"), texts, MastodonLimits{300, 25});
  EXPECT_EQ(Row()->Text()->GetValue().utf8_string(), expected.text);
  EXPECT_EQ(expected.text, texts.title + "\n\n" + texts.description + "\n\n" + texts.url +
                               "\n\n#мойблог #ПутешествияпоРоссии");
  EXPECT_EQ(Row()->Count()->GetLabelText().utf8_string(),
            std::string(FormFor(300.0 - static_cast<double>(expected.counted), kLeftVerb)) + " " +
                Counted(300.0 - static_cast<double>(expected.counted), kSignWord) +
                " из 300; каждый адрес считается за 25 знаков.");
  EXPECT_EQ(Row()->Choice()->GetSelection(), 0) << "public at first";
  if (ShotsFolder()) SaveShot(Row(), std::string(ShotsFolder()) + "/mastodon-preview.png");
  Choose(2);

  // The status is made, its answer is lost: the client asks again under the
  // same key and the server answers with the same status.
  server_->Control("/_control/drop-next-status");
  const std::string notice = Publish();
  ASSERT_EQ(notice.rfind("Опубликовано: ", 0), 0u) << notice;
  json made = Statuses();
  ASSERT_EQ(made.size(), 1u) << made.dump();
  EXPECT_EQ(made[0].value("status", ""), expected.text);
  EXPECT_EQ(made[0].value("visibility", ""), "private");
  EXPECT_EQ(made[0].value("language", ""), "ru");
  EXPECT_EQ(Requests("POST /api/v1/statuses"), 2);
  const auto outcome = Latest(texts.url);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->state, OutcomeState::kPosted);
  EXPECT_EQ(outcome->recordKey, made[0].value("key", "")) << "the key kept is the key sent";
  EXPECT_EQ(outcome->account, Name());
  EXPECT_EQ(notice, "Опубликовано: " + outcome->link);
  EXPECT_EQ(outcome->link.rfind(server_->BaseUrl() + "/@alice/", 0), 0u) << outcome->link;
  EXPECT_FALSE(Mastodon().CanPublish());
  ASSERT_TRUE(PumpUntil([&] { return Button()->IsTicked(); }));

  // The window made anew: the tick with its time and link, the button opens
  // the status, and the next row has the account's visibility.
  Restart();
  Type(texts);
  ASSERT_TRUE(PumpUntil([&] { return Button()->IsTicked(); }));
  const std::string tooltip = Button()->GetToolTipText().utf8_string();
  EXPECT_NE(tooltip.find("опубликовано "), std::string::npos) << tooltip;
  EXPECT_NE(tooltip.find(outcome->link), std::string::npos) << tooltip;
  if (ShotsFolder()) {
    for (const LineupEntry& entry : window_->Lineup().All())
      if (entry.id != "mastodon") window_->SetServiceShown(entry.id, false);
    window_->Controls().serviceColumn->Scroll(0, 0);
    PumpFor(300);
    const wxRect r = Button()->GetScreenRect();
    wxUIActionSimulator().MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    PumpFor(2000);
    SaveShot(window_, std::string(ShotsFolder()) + "/mastodon-posted-tick.png", 500);
  }
  ClickInColumn(Button());
  ASSERT_TRUE(PumpUntil([&] { return Uri() == outcome->link; }));
  EXPECT_EQ(Row(), nullptr);

  // Another post: both tries of the first press fail before anything is
  // made; the outcome stays "sending" with its key, which the second press
  // sends again.
  const PostTexts other = Article("q");
  Type(other);
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  EXPECT_EQ(Row()->Choice()->GetSelection(), 2) << "followers only, as chosen";
  server_->Control("/_control/fail-next?status=503&times=2");
  const std::string failed = Publish();
  EXPECT_EQ(failed, MastodonNotice(MastodonError(Kind::kServerFailed, "HTTP 503")) + ".");
  const auto pending = Latest(other.url);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->state, OutcomeState::kSending);
  EXPECT_EQ(Statuses().size(), 1u);
  ASSERT_TRUE(Mastodon().CanPublish());
  ASSERT_EQ(Publish().rfind("Опубликовано: ", 0), 0u) << Row()->NoticeText();
  made = Statuses();
  ASSERT_EQ(made.size(), 2u) << made.dump();
  EXPECT_EQ(made[1].value("key", ""), pending->recordKey);
  EXPECT_EQ(made[1].value("visibility", ""), "private");
}

TEST_F(MastodonWindowTest, TheServersLimitsReachTheSharePageAndOutliveTheAccountAndTheWindow) {
  // The share page on the test server itself, which speaks no https: the
  // shipped entry on http, from a file of the user's own.
  std::filesystem::create_directories(store_->Folder());
  test::WriteBytes(servicesFile_, R"({"services": [
    {"id": "mastodon", "name": "Mastodon", "share": "http://{instance}/share?text={text}",
     "text": "{title}\n\n{description}\n\n{url}\n\n{hashtags}", "limit": 500, "addressLength": 23}
  ]})");
  CatalogueService mastodon;
  for (const CatalogueService& service : LoadServiceCatalogues(servicesFile_).services)
    if (service.id == "mastodon") mastodon = service;
  ASSERT_EQ(mastodon.address, "http://{instance}/share?text={text}");
  StartWindow();
  const std::string host = "127.0.0.1:" + std::to_string(server_->port());
  ASSERT_TRUE(window_->SetShareServer(host));
  window_->KeepTypedChoices();
  server_->Control("/_control/limits?max=120&per_url=10");
  ASSERT_NO_FATAL_FAILURE(SignIn());
  wxGetTopLevelParent(Panel())->Hide();
  PostTexts texts = Article();
  for (int i = 0; i < 30; ++i) texts.description += " слово";
  Type(texts);
  const auto shipped = ExpandShareAddress(mastodon, texts, host);
  const auto expected = ExpandShareAddress(AtServerLimits(mastodon, {120, 10}), texts, host);
  ASSERT_TRUE(shipped && expected);
  ASSERT_NE(*expected, *shipped) << "the server's figures cut the text elsewhere";

  // "открыть страницу" in the row: the share page counted as the
  // server the row asked counts.
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  Click(Row()->SharePageButton());
  ASSERT_TRUE(PumpUntil([&] { return Uri() == *expected; })) << Uri();
  const int asked = Requests("GET /api/v2/instance");
  EXPECT_GE(asked, 1);

  // Signed out, the server's figures are still the share page's, and the
  // server is not asked again.
  Mastodon().ShowAccountsDialog();
  ASSERT_TRUE(PumpUntil([&] { return Panel()->IsShownOnScreen(); }));
  Click(Panel()->SignOutButton());
  ASSERT_TRUE(PumpUntil([&] { return !Mastodon().Connected(); }));
  wxGetTopLevelParent(Panel())->Hide();
  server_->Control("/_control/limits?max=300&per_url=23");
  const std::string elsewhere = server_->BaseUrl() + "/@alice";
  window_->Browser().Navigate(elsewhere);
  ASSERT_TRUE(PumpUntil([&] { return Uri() == elsewhere; }));
  ClickInColumn(Button());
  ASSERT_TRUE(PumpUntil([&] { return Uri() == *expected; })) << Uri();
  EXPECT_FALSE(RowShown());
  EXPECT_EQ(Requests("GET /api/v2/instance"), asked);

  // Kept under the server's host for the next start.
  const std::string settings = test::ReadBytes(store_->SettingsFile());
  EXPECT_NE(settings.find("[MastodonLimits]\n127.0.0.1_3A" + std::to_string(server_->port()) +
                          "=120 10\n"),
            std::string::npos)
      << settings;
  Restart();
  Type(texts);
  ClickInColumn(Button());
  ASSERT_TRUE(PumpUntil([&] { return Uri() == *expected; })) << Uri();
  EXPECT_EQ(Requests("GET /api/v2/instance"), asked);
}

TEST_F(MastodonWindowTest, ARevokedTokenLeadsToTheSignInAgainAndThenThePostGoes) {
  StartWindow();
  // Without an account the button opens the share page, as before.
  ASSERT_TRUE(window_->SetShareServer("127.0.0.1:" + std::to_string(server_->port())));
  Type(Article());
  ClickInColumn(Button());
  ASSERT_TRUE(PumpUntil([&] { return Uri().rfind("https://127.0.0.1:", 0) == 0; }));
  EXPECT_NE(Uri().find("/share?text="), std::string::npos) << Uri();
  EXPECT_EQ(Row(), nullptr);

  ASSERT_NO_FATAL_FAILURE(SignIn());
  // The window made anew, whose "учётные записи" has no page yet, and
  // "сервисы" naming another server: the account's own is the one to sign
  // in to again.
  Restart();
  ASSERT_TRUE(window_->SetShareServer("127.0.0.1:9"));
  const std::string before = *KeptToken();
  Type(Article());
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  server_->Control("/_control/revoke");
  const std::string notice = Publish();
  EXPECT_EQ(notice, MastodonNotice(MastodonError(Kind::kSignInNeeded, "")) + ".");
  EXPECT_TRUE(Row()->AccountsButton()->IsShown());
  EXPECT_FALSE(Mastodon().CanPublish()) << "until signed in again";
  EXPECT_EQ(Statuses().size(), 0u);
  EXPECT_EQ(Latest(Article().url)->state, OutcomeState::kFailed);

  // "учётные записи" beside the notice: the Mastodon page says why, offers
  // the account's server with "войти", and "выйти" too.
  Click(Row()->AccountsButton());
  ASSERT_TRUE(PumpUntil([&] { return Panel()->IsShownOnScreen(); }));
  EXPECT_EQ(Status().rfind("Вход в " + Name() + " больше не действует: ", 0), 0u) << Status();
  EXPECT_NE(Status().find("(ответ сервера: The access token is invalid)"), std::string::npos)
      << Status();
  EXPECT_EQ(Panel()->ServerField()->GetValue().utf8_string(), server_->BaseUrl());
  EXPECT_TRUE(Panel()->SignInButton()->IsEnabled());
  EXPECT_TRUE(Panel()->SignOutButton()->IsEnabled());
  ASSERT_TRUE(PressSignIn(false)) << Uri() << " " << Status();
  AnswerOnThePage("authorize");
  ASSERT_EQ(SignInOutcome().rfind("Вход выполнен", 0), 0u) << Status();
  EXPECT_NE(*KeptToken(), before);
  wxGetTopLevelParent(Panel())->Hide();

  ASSERT_TRUE(PumpUntil([&] { return Mastodon().CanPublish(); }));
  ASSERT_EQ(Publish().rfind("Опубликовано: ", 0), 0u) << Row()->NoticeText();
  EXPECT_EQ(Statuses().size(), 1u);
}

TEST_F(MastodonWindowTest, ARevokedTokenIsThrownAwayByTheSignOut) {
  StartWindow();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  wxGetTopLevelParent(Panel())->Hide();
  Type(Article());
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  server_->Control("/_control/revoke");
  ASSERT_EQ(Publish(), MastodonNotice(MastodonError(Kind::kSignInNeeded, "")) + ".");
  ASSERT_TRUE(KeptToken());

  Click(Row()->AccountsButton());
  ASSERT_TRUE(PumpUntil([&] { return Panel()->IsShownOnScreen(); }));
  ASSERT_TRUE(Panel()->SignOutButton()->IsEnabled()) << Status();
  Click(Panel()->SignOutButton());
  ASSERT_TRUE(PumpUntil([&] { return !Mastodon().Connected() && !KeptToken(); }, 20000))
      << Status();
  EXPECT_EQ(Status().rfind("Выход выполнен: " + Name(), 0), 0u) << Status();
  EXPECT_EQ(accounts_->Load().mastodon, std::nullopt);
  EXPECT_EQ(test::ReadBytes(store_->SettingsFile()).find("MastodonName"), std::string::npos);
  EXPECT_FALSE(Panel()->SignOutButton()->IsEnabled());
  EXPECT_TRUE(Panel()->SignInButton()->IsEnabled());
}

TEST_F(MastodonWindowTest, SigningOutRevokesTheTokenOnTheServerOrSaysThatItCouldNot) {
  StartWindow();
  struct Case {
    const char* what;
    const char* control;  // "": the server answers
    const char* said;     // what follows "Выход выполнен: <name>. "
    int revoked;          // tokens the server no longer takes, all cases so far
  };
  const Case cases[] = {
      {"answered", "", "Доступ программы отозван на сервере и удалён с этого компьютера.", 1},
      {"no answer", "/_control/drop-next-revoke",
       "Доступ удалён с этого компьютера, но на сервере он не отозван: сервер недоступен. "
       "Отзовите его сами в настройках Mastodon («Настройки» → «Авторизованные приложения»).",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(SignIn());
    ASSERT_TRUE(KeptToken());
    if (*c.control) server_->Control(c.control);
    const int asked = Requests("POST /oauth/revoke");
    Click(Panel()->SignOutButton());
    ASSERT_TRUE(
        PumpUntil([&] { return !KeptToken() && Mastodon().Account() == std::nullopt; }, 30000))
        << Status();
    ASSERT_TRUE(PumpUntil([&] { return Status().find("Отзываю") == std::string::npos; }, 30000))
        << Status();
    EXPECT_EQ(Status(), "Выход выполнен: " + Name() + ". " + c.said);
    EXPECT_EQ(Requests("POST /oauth/revoke"), asked + 1);
    EXPECT_EQ(ControlJson(*server_, "/_control/tokens").value("revoked", -1), c.revoked);
    EXPECT_EQ(accounts_->Load().mastodon, std::nullopt);
  }
}

TEST_F(MastodonWindowTest, ATokenRefusedByAnyCallNeedsANewSignInBeforeAnyPost) {
  struct Case {
    const char* what;
    std::function<void()> refuse;  // once signed in
    bool row;                      // the row is on show
  };
  const auto openRow = [&] {
    Type(Article());
    ClickInColumn(Button());
    ASSERT_TRUE(PumpUntil([&] { return RowShown(); }));
  };
  const Case cases[] = {
      // The row's first look at the server asks whether it takes the
      // token.
      {"the account's check with the row",
       [&] {
         server_->Control("/_control/revoke");
         openRow();
       },
       true},
      // A server that answers its limits only to accounts it knows.
      {"the limits' fetch",
       [&] {
         server_->Control("/_control/fail-next?status=401");
         openRow();
       },
       true},
      // Revoked between two runs: known at start.
      {"the check at start",
       [&] {
         server_->Control("/_control/revoke");
         Restart();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A window of its own each, which has asked the server nothing yet.
    if (window_) {
      Mastodon().ShowAccountsDialog();
      ASSERT_TRUE(PumpUntil([&] { return Panel() && Panel()->IsShownOnScreen(); }));
      Click(Panel()->SignOutButton());
      ASSERT_TRUE(
          PumpUntil([&] { return !KeptToken() && Mastodon().Account() == std::nullopt; }, 30000))
          << Status();
      Restart();
    } else {
      StartWindow();
    }
    ASSERT_NO_FATAL_FAILURE(SignIn());
    wxGetTopLevelParent(Panel())->Hide();
    ASSERT_TRUE(Mastodon().Connected());
    const int verified = Requests("GET /api/v1/accounts/verify_credentials");
    const int fetched = Requests("GET /api/v2/instance");
    ASSERT_NO_FATAL_FAILURE(c.refuse());
    ASSERT_TRUE(PumpUntil([&] { return !Mastodon().Connected(); }, 20000))
        << "verified " << Requests("GET /api/v1/accounts/verify_credentials") - verified
        << ", fetched " << Requests("GET /api/v2/instance") - fetched;
    EXPECT_EQ(Requests("POST /api/v1/statuses"), 0);
    EXPECT_TRUE(Mastodon().Account()) << "the account stays until signed out";
    if (c.row) {
      EXPECT_EQ(Row()->NoticeText(), MastodonNotice(MastodonError(Kind::kSignInNeeded, "")) + ".");
      EXPECT_TRUE(Row()->AccountsButton()->IsShown());
      EXPECT_FALSE(Mastodon().CanPublish());
      window_->Publishing()->Hide();
    }
    // Not connected is what the window asks when it picks the page of
    // "учётные записи" to open at; the page says why.
    Mastodon().ShowAccountsDialog();
    ASSERT_TRUE(PumpUntil([&] { return Panel() && Panel()->IsShownOnScreen(); }));
    auto* dialog = dynamic_cast<AccountsDialog*>(wxGetTopLevelParent(Panel()));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Status().rfind("Вход в " + Name() + " больше не действует: ", 0), 0u) << Status();
    EXPECT_NE(Status().find("The access token is invalid"), std::string::npos) << Status();
    EXPECT_TRUE(Panel()->SignInButton()->IsEnabled());
    EXPECT_TRUE(Panel()->SignOutButton()->IsEnabled());
    dialog->Hide();
  }
}

TEST_F(MastodonWindowTest, EachRefusalIsToldOnceAndAPostThatMayBeMadeGoesAgainUnderItsKey) {
  StartWindow();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  wxGetTopLevelParent(Panel())->Hide();
  const PostTexts texts = Article();
  Type(texts);
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  const std::string reset = "2026-12-31T23:59:00.000Z";
  struct Case {
    std::string script;  // the server's next answers
    int attempts;        // requests the press makes
    MastodonError error;
    OutcomeState kept;
  };
  const Case cases[] = {
      {"status=422", 1,
       MastodonError(Kind::kRejected, "Validation failed: Text character limit of 500 exceeded"),
       OutcomeState::kFailed},
      {"status=429&reset=" + reset, 1,
       MastodonError(Kind::kRateLimited, "Too many requests", ReadIsoTime(reset)),
       OutcomeState::kFailed},
      // A lost answer is asked for once more at once; a second failure
      // leaves the post under way with its key.
      {"status=502&times=2", 2, MastodonError(Kind::kServerFailed, "HTTP 502"),
       OutcomeState::kSending},
      {"status=200", 1, MastodonError(Kind::kBadAnswer, ""), OutcomeState::kSending},
  };
  std::vector<std::string> keys;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    server_->Control("/_control/fail-next?" + c.script);
    const int before = Requests("POST /api/v1/statuses");
    EXPECT_EQ(Publish(), MastodonNotice(c.error) + ".");
    EXPECT_EQ(Requests("POST /api/v1/statuses") - before, c.attempts) << "nothing sent twice";
    EXPECT_FALSE(Row()->AccountsButton()->IsShown());
    EXPECT_TRUE(Mastodon().CanPublish());
    const auto outcome = Latest(texts.url);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->state, c.kept);
    keys.push_back(outcome->recordKey);
  }
  EXPECT_EQ(Statuses().size(), 0u);
  // A refused post takes a new key; one that may have been made keeps its.
  EXPECT_NE(keys[0], keys[1]);
  EXPECT_NE(keys[1], keys[2]);
  EXPECT_EQ(keys[2], keys[3]);
  ASSERT_EQ(Publish().rfind("Опубликовано: ", 0), 0u) << Row()->NoticeText();
  const json made = Statuses();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].value("key", ""), keys[3]);
}

TEST_F(MastodonWindowTest,
       AFailureTheProgramDidNotForeseeIsToldInRussianAndItsDetailGoesToStandardError) {
  auto failingStore = std::make_shared<FailingSecretStore>();
  FailingSecretStore& failing = *failingStore;
  secrets_ = failingStore;
  ASSERT_TRUE(accounts_->SaveMastodon(KeptAccount{Name(), server_->BaseUrl()}));
  StartWindow();
  Type(Article());
  OpenRow();

  testing::internal::CaptureStderr();
  const std::string before = Row()->NoticeText();
  PressPublishTicked();
  ASSERT_TRUE(
      PumpUntil([&] { return !Mastodon().Sending() && Row()->NoticeText() != before; }, 20000))
      << "the press arrived";
  const std::string published = Row()->NoticeText();
  // "выйти", then "войти" again: the keyring fails each time.
  Mastodon().ShowAccountsDialog();
  ASSERT_TRUE(PumpUntil([&] { return Panel() && Panel()->IsShownOnScreen(); }));
  Click(Panel()->SignOutButton());
  ASSERT_TRUE(PumpUntil([&] {
    return Status().find("не удалён из связки ключей") != std::string::npos;
  })) << Status();
  const std::string signedOut = Status();
  Panel()->ServerField()->SetValue(wxString::FromUTF8(server_->BaseUrl()));
  Click(Panel()->SignInButton());
  ASSERT_TRUE(PumpUntil([&] { return !Mastodon().SigningIn() && Status() != signedOut; }, 20000))
      << Status();
  const std::string signIn = Status();
  const std::string errors = testing::internal::GetCapturedStderr();

  // The kept token's checks at start and with the first row ask the
  // keyring too, before the post, the sign-out and the sign-in.
  EXPECT_EQ(failing.Calls(), 5);
  EXPECT_EQ(Requests("POST /api/v1/statuses"), 0);
  EXPECT_EQ(published,
            "Публикация в Mastodon не завершена из-за непредвиденной ошибки программы. Нажмите "
            "«повторить»: второй раз пост не появится.");
  EXPECT_EQ(signedOut,
            "Доступ к Mastodon не удалён из связки ключей из-за непредвиденной ошибки "
            "программы. Удалите его в программе связки ключей рабочего стола (например, «Пароли и "
            "ключи»).");
  EXPECT_EQ(signIn,
            "Вход в Mastodon не состоялся из-за непредвиденной ошибки программы. Нажмите "
            "«войти», чтобы попробовать ещё раз.");
  // Each detail, for a developer, on standard error only.
  EXPECT_EQ(FailuresTold(errors), 3u) << errors;
}

TEST_F(MastodonWindowTest, ARegistrationAnswerThatCannotBeReadQuotesNoTextOfTheProgramsOwn) {
  StartWindow();
  server_->Control("/_control/fail-next?status=200");
  Mastodon().ShowAccountsDialog();
  ASSERT_TRUE(PumpUntil([&] { return Panel() && Panel()->IsShownOnScreen(); }));
  Panel()->ServerField()->SetValue(wxString::FromUTF8(server_->BaseUrl()));
  Click(Panel()->SignInButton());
  ASSERT_TRUE(PumpUntil([&] { return !Mastodon().SigningIn(); }, 20000)) << Status();
  EXPECT_EQ(Requests("POST /api/v1/apps"), 1) << "the press arrived";
  // The page gave no words of the server's to quote, and the reader's own
  // English is not for the user.
  EXPECT_EQ(Status(),
            MastodonSignInNotice(MastodonError(Kind::kBadAnswer, "the answer is not JSON"),
                                 MastodonSignInStep::kRegistering) +
                ".");
  EXPECT_EQ(Status().find("JSON"), std::string::npos) << Status();
}

TEST_F(MastodonWindowTest, AStatusWhoseSendingCannotBeWrittenDownIsNotSent) {
  // One post the history knows already (its share page was opened), one new.
  const PostTexts known = Article("known"), fresh = Article("fresh");
  {
    auto history = PostHistory::Open(historyFile_, nullptr);
    ASSERT_TRUE(history);
    history->Record(history->AddPost(known, 1), {"vk", OutcomeState::kOpened, "", 1, "", ""});
  }
  StartWindow();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  wxGetTopLevelParent(Panel())->Hide();
  for (const PostTexts& texts : {known, fresh}) {
    SCOPED_TRACE(texts.url);
    Type(texts);
    ASSERT_NO_FATAL_FAILURE(OpenRow());
    // Another program writes in the history meanwhile and keeps it.
    HistoryLock lock(historyFile_);
    ASSERT_TRUE(lock.Held());
    const std::string before = Row()->NoticeText();
    PressPublishTicked();
    EXPECT_TRUE(
        PumpUntil([&] { return Row()->NoticeText() != before && !Mastodon().Sending(); }, 30000))
        << "the press arrived";
    EXPECT_EQ(Row()->NoticeText(),
              "История не записывается: пост не отправлен, чтобы не отправить его дважды.");
    EXPECT_TRUE(Mastodon().CanPublish());
    lock.Release();
    EXPECT_EQ(Latest(texts.url).has_value(), false) << "nothing is under way";
    window_->Publishing()->Hide();
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
  EXPECT_EQ(Requests("POST /api/v1/statuses"), 0);
  EXPECT_EQ(Statuses().size(), 0u);

  // With the history free again the status goes, once.
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  ASSERT_EQ(Publish().rfind("Опубликовано: ", 0), 0u) << Row()->NoticeText();
  EXPECT_EQ(Statuses().size(), 1u);
}

TEST_F(MastodonWindowTest, WithoutAHistoryAStatusThatMayBeMadeGoesAgainUnderItsKey) {
  // The data folder cannot be made: its place is taken by a file.
  const std::string blocked = MakeTempDir("data-blocked") + "/Quillbay";
  std::ofstream(blocked) << "a file, not a folder";
  historyFile_ = blocked + "/history.sqlite";
  StartWindow();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  wxGetTopLevelParent(Panel())->Hide();
  Type(Article("nohistory"));
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  const std::string noHistory =
      "История публикаций не ведётся: после перезапуска программа не узнает, что уже отправлено.";
  EXPECT_EQ(Row()->NoticeText(), noHistory);

  // The server fails the post and the try after it: it may have been made.
  server_->Control("/_control/fail-next?status=502&times=2");
  EXPECT_EQ(Publish(),
            MastodonNotice(MastodonError(Kind::kServerFailed, "HTTP 502")) + ". " + noHistory);
  EXPECT_EQ(Requests("POST /api/v1/statuses"), 2);
  ASSERT_EQ(Publish().rfind("Опубликовано: ", 0), 0u) << Row()->NoticeText();
  EXPECT_EQ(Statuses().size(), 1u);
}

TEST_F(MastodonWindowTest, AStatusMadeUnderAKeyTheServerForgotIsFoundAndNotSentAgain) {
  StartWindow();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  wxGetTopLevelParent(Panel())->Hide();

  // The status is made, its answer lost on both tries; the next day the
  // server has forgotten the key.
  const PostTexts made = Article("made");
  Type(made);
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  Choose(2);
  server_->Control("/_control/fail-next?status=503");
  server_->Control("/_control/drop-next-status");
  EXPECT_EQ(Publish(), MastodonNotice(MastodonError(Kind::kNetwork, "")) + ".");
  ASSERT_EQ(Statuses().size(), 1u);
  const auto first = Latest(made.url);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->state, OutcomeState::kSending);
  ASSERT_NO_FATAL_FAILURE(AgeHistory(26 * 3600));
  server_->Control("/_control/forget-keys");
  Restart();
  Type(made);
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  const int posts = Requests("POST /api/v1/statuses");
  const std::string found = PressAgain();
  const json all = Statuses();
  ASSERT_EQ(all.size(), 1u) << all.dump();
  EXPECT_EQ(Requests("POST /api/v1/statuses"), posts) << "nothing sent";
  EXPECT_EQ(Requests("GET /api/v1/accounts/109348/statuses"), 1);
  const auto posted = Latest(made.url);
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->state, OutcomeState::kPosted);
  EXPECT_EQ(posted->link, server_->BaseUrl() + "/@alice/" + all[0].value("id", ""));
  EXPECT_EQ(found,
            "Опубликовано (ответ сервера потерялся, пост найден в Mastodon): " + posted->link);
  EXPECT_FALSE(Mastodon().CanPublish());
}

TEST_F(MastodonWindowTest, AKeySentAgainIsAsOldAsItsFirstTry) {
  StartWindow();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  wxGetTopLevelParent(Panel())->Hide();
  const PostTexts texts = Article("again");
  Type(texts);
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  server_->Control("/_control/fail-next?status=503");
  server_->Control("/_control/drop-next-status");
  EXPECT_EQ(Publish(), MastodonNotice(MastodonError(Kind::kNetwork, "")) + ".");
  ASSERT_EQ(Statuses().size(), 1u);
  // Fifty minutes on, the kept key goes again and both tries fail.
  ASSERT_NO_FATAL_FAILURE(AgeHistory(50 * 60));
  server_->Control("/_control/fail-next?status=503&times=2");
  EXPECT_EQ(Publish(), MastodonNotice(MastodonError(Kind::kServerFailed, "HTTP 503")) + ".");
  const auto kept = Latest(texts.url);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->state, OutcomeState::kSending);
  // Ten minutes more: the hour since the status was made is over.
  ASSERT_NO_FATAL_FAILURE(AgeHistory(10 * 60));
  server_->Control("/_control/forget-keys");
  const int posts = Requests("POST /api/v1/statuses");
  const std::string notice = PressAgain();
  EXPECT_EQ(Requests("POST /api/v1/statuses"), posts) << "nothing sent";
  EXPECT_EQ(Statuses().size(), 1u);
  EXPECT_EQ(notice.rfind("Опубликовано (ответ сервера потерялся, пост найден в Mastodon): ", 0), 0u)
      << notice;
}

TEST_F(MastodonWindowTest, APostNeverMadeGoesOnceUnderANewKeyOnceTheServerIsAsked) {
  StartWindow();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  wxGetTopLevelParent(Panel())->Hide();
  const PostTexts lost = Article("lost");
  Type(lost);
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  server_->Control("/_control/fail-next?status=503&times=2");
  EXPECT_EQ(Publish(), MastodonNotice(MastodonError(Kind::kServerFailed, "HTTP 503")) + ".");
  ASSERT_NO_FATAL_FAILURE(AgeHistory(2 * 3600));
  const auto pending = Latest(lost.url);
  ASSERT_TRUE(pending);
  ASSERT_EQ(pending->state, OutcomeState::kSending);

  // A look-up that cannot be made sends nothing and keeps the post as it
  // was, to be looked for again.
  server_->Control("/_control/fail-next?status=503");
  const int before = Requests("POST /api/v1/statuses");
  EXPECT_EQ(PressAgain(),
            MastodonLookUpNotice(MastodonError(Kind::kServerFailed, "HTTP 503")) + ".");
  EXPECT_EQ(Requests("POST /api/v1/statuses"), before);
  const auto still = Latest(lost.url);
  ASSERT_TRUE(still);
  EXPECT_EQ(still->state, OutcomeState::kSending);
  EXPECT_EQ(still->recordKey, pending->recordKey);
  EXPECT_EQ(still->time, pending->time);
  EXPECT_TRUE(Mastodon().CanPublish());

  const std::string sent = PressAgain();
  ASSERT_EQ(sent.rfind("Опубликовано: ", 0), 0u) << sent;
  const json all = Statuses();
  ASSERT_EQ(all.size(), 1u) << all.dump();
  EXPECT_EQ(Requests("POST /api/v1/statuses"), before + 1);
  const auto done = Latest(lost.url);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->state, OutcomeState::kPosted);
  EXPECT_NE(all[0].value("key", ""), pending->recordKey) << "the forgotten key is not used";
  EXPECT_EQ(all[0].value("key", ""), done->recordKey);
  EXPECT_EQ(sent, "Опубликовано: " + done->link);
}

TEST_F(MastodonWindowTest, RetryInTheJournalSendsAFailedStatusOnceFromItsRowWithItsOwnTexts) {
  StartWindow();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  wxGetTopLevelParent(Panel())->Hide();
  const PostTexts failed = Article("refused");
  Type(failed);
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  const std::string expected = Row()->Text()->GetValue().utf8_string();
  server_->Control("/_control/fail-next?status=422");
  Publish();
  ASSERT_TRUE(Latest(failed.url));
  ASSERT_EQ(Latest(failed.url)->state, OutcomeState::kFailed);
  ASSERT_EQ(Statuses().size(), 0u);

  // Other texts in the fields since; the journal from the publishing
  // window's own button.
  Type({"https://blog.example/other", "Другой пост", "", ""});
  window_->OpenPublishing("mastodon");
  ASSERT_TRUE(PumpUntil([&] { return PublishingShown(); }));
  wxButton* journalButton = window_->Publishing()->JournalButton();
  ASSERT_TRUE(journalButton->IsShown());
  Click(journalButton);
  JournalWindow* journal = window_->Journal();
  ASSERT_TRUE(PumpUntil([&] { return journal->IsShownOnScreen() && journal->Listed(); }));
  ASSERT_EQ(journal->Lines().size(), 1u);
  EXPECT_EQ(journal->Lines()[0].url, failed.url);
  journal->Select(0);
  ASSERT_TRUE(PumpUntil([&] { return journal->Shown() && journal->RetryButton()->IsEnabled(); }));
  ASSERT_EQ(journal->Outcomes()->GetCount(), 1u);

  const int before = Requests("POST /api/v1/statuses");
  Click(journal->RetryButton());
  ASSERT_TRUE(PumpUntil(
      [&] { return !Mastodon().Sending() && Requests("POST /api/v1/statuses") > before; }, 60000))
      << "the press arrived";
  ASSERT_TRUE(PumpUntil([&] { return Latest(failed.url)->state == OutcomeState::kPosted; }));
  EXPECT_EQ(Requests("POST /api/v1/statuses") - before, 1);
  const json made = Statuses();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].value("status", ""), expected) << "the journal's post, not the fields'";
  EXPECT_EQ(Row()->Text()->GetValue().utf8_string(), expected);
  // The journal follows: posted, with its link, and nothing left to repeat.
  ASSERT_TRUE(PumpUntil([&] {
    return journal->Shown() && journal->Shown()->outcomes.size() == 1 &&
           journal->Shown()->outcomes[0].state == OutcomeState::kPosted;
  }));
  EXPECT_EQ(journal->Shown()->outcomes[0].link, Latest(failed.url)->link);
  EXPECT_FALSE(journal->RetryButton()->IsEnabled());
  EXPECT_TRUE(journal->OpenLinkButton()->IsEnabled());
  PumpFor(300);
  EXPECT_EQ(Statuses().size(), 1u) << "sent once";
}

// A written text too long for one status goes "цепочкой" with the row's
// picture: the parts shown numbered in the row; the first status carries the
// picture with its description (processed before the status names it), each
// next one answers the one before with the same visibility.
TEST_F(MastodonWindowTest, ATooLongTextGoesAsAThreadOfRepliesWithThePictureOnTheFirst) {
  const std::string picture = MakeTempDir("pictures") + "/chart.png";
  WriteBytes(picture, BlackPng(120, 80));
  StartWindow();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  wxGetTopLevelParent(Panel())->Hide();
  server_->Control("/_control/processing?asks=2");
  Type(Article());
  ASSERT_NO_FATAL_FAILURE(OpenRow());
  EXPECT_FALSE(Row()->ThreadTick()->IsShown()) << "the template's status fits";
  Choose(2);  // only followers

  RowPicturesPanel::AnswerNextPick({picture});
  wxChoice* source = Row()->Pictures()->Source();
  source->SetSelection(2);
  wxCommandEvent chosen(wxEVT_CHOICE, source->GetId());
  chosen.SetEventObject(source);
  chosen.SetInt(2);
  source->ProcessWindowEvent(chosen);
  ASSERT_TRUE(PumpUntil([&] { return Row()->Pictures()->AltFields().size() == 1; }));
  Row()->Pictures()->AltFields()[0]->SetValue(wxString::FromUTF8("График: рост в марте"));

  std::string typed;
  for (int i = 1; i <= 20; ++i)
    typed += "Предложение номер " + std::to_string(i) + " о дороге на север и обратно. ";
  typed += "Конец.";
  Row()->Text()->SetValue(wxString::FromUTF8(typed));
  ASSERT_TRUE(Row()->ThreadTick()->IsShown());
  EXPECT_FALSE(Mastodon().CanPublish()) << "too long for one status";
  Row()->ThreadTick()->SetValue(true);
  wxCommandEvent ticked(wxEVT_CHECKBOX, Row()->ThreadTick()->GetId());
  ticked.SetEventObject(Row()->ThreadTick());
  ticked.SetInt(1);
  Row()->ThreadTick()->ProcessWindowEvent(ticked);
  const std::string shown = Row()->ThreadParts()->GetLabelText().utf8_string();
  EXPECT_NE(shown.find("Пост 1 из 3"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Пост 3 из 3"), std::string::npos) << shown;
  ASSERT_TRUE(Mastodon().CanPublish());

  const std::string notice = Publish();
  ASSERT_TRUE(PumpUntil([&] { return Row()->State() == RowState::kPosted; }, 60000)) << notice;
  EXPECT_NE(
      Row()->StateLine()->GetLabelText().utf8_string().find(", цепочка из 3 постов, 1 картинка"),
      std::string::npos)
      << Row()->StateLine()->GetLabelText().utf8_string();
  const json stored = Statuses();
  ASSERT_EQ(stored.size(), 3u) << stored.dump();
  EXPECT_EQ(stored[0]["media_ids"].size(), 1u);
  EXPECT_EQ(stored[0]["in_reply_to_id"], json());
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(stored[i]["visibility"], "private") << i;
    if (i > 0) {
      EXPECT_EQ(stored[i]["in_reply_to_id"], stored[i - 1]["id"]) << i;
      EXPECT_TRUE(stored[i]["media_ids"].empty()) << i;
    }
  }
  EXPECT_NE(stored[2]["status"].get<std::string>().find("Конец. 3/3"), std::string::npos);
  const json media = ControlJson(*server_, "/_control/media");
  EXPECT_NE(media.dump().find("График: рост в марте"), std::string::npos) << media.dump();
}

}  // namespace
}  // namespace quillbay::test
