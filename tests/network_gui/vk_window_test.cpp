// ВКонтакте in the real window against the tests' own strict VK ID and API
// server (tests/fixtures/vk_server.py), with the keyring of the test's own
// D-Bus session: the sign-in on VK ID's page in the program's view with its
// redirect caught ("Разрешить", "Отмена", a forged state dropped), the
// tokens in the keyring and in no file, the wall chooser with the
// communities the account runs and its choice kept, a community post as the
// community with its one link, a lost answer ending in one post, a captcha
// answered once, a refused renewal asking to sign in again, and the tick
// with its link after the window is made anew.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbook.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "network/network_support.h"
#include "networks/vk/vk_account.h"
#include "networks/vk/vk_account_panel_ui.h"
#include "networks/vk/vk_account_store.h"
#include "networks/vk/vk_network.h"
#include "networks/vk/vk_publishing_ui.h"
#include "posting/accounts_dialog_ui.h"
#include "posting/post_row_ui.h"
#include "posting/publishing_window_ui.h"
#include "publishing/post_history.h"
#include "publishing/scheduled_posts.h"
#include "support/gui_support.h"
#include "support/main_window_fixture.h"
#include "support/test_files.h"
#include "widgets/accessible_description_ui.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

using nlohmann::json;

constexpr const char* kAppId = "51234567";
constexpr std::int64_t kUserId = 1234567;

// Pictures for the documentation, by hand: QB_VK_SCREENSHOTS=<folder>.
const char* ShotsFolder() { return std::getenv("QB_VK_SCREENSHOTS"); }

class VkWindowTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    server_ = std::make_unique<FixtureServer>("vk_server.py", std::vector<std::string>{kAppId});
    WebKitBrowserHost::UseHttpProxyForAllViews(server_->BaseUrl());
    networkApis_[kVkServiceId] = server_->BaseUrl() + "/method";
    networkApis_["vk-id"] = server_->BaseUrl();
    secrets_ = keyring_;
    // The blogger's own VK ID app, in their services.json.
    std::filesystem::create_directories(store_->Folder());
    WriteBytes(servicesFile_, std::string(R"j({"services": [{"id": "vk", "name": "ВКонтакте",
        "colour": "#0077FF", "share": "https://vk.com/share.php?url={url}&title={title}",
        "appId": ")j") + kAppId + "\"}]}");
  }

  void TearDown() override {
    MainWindowFixture::TearDown();
    ForgetVkSession(*keyring_, kUserId);
  }

  void StartWindow() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
  }

  void Restart() {
    if (Row()) window_->Publishing()->Hide();
    window_->Destroy();
    window_ = nullptr;
    PumpFor(100);
    StartWindow();
  }

  VkPublishing& Vk() const { return window_->Network<VkPublishing>(); }
  VkAccountPanel* Panel() const { return Vk().AccountsPanel(); }
  PostRow* Row() const { return Vk().Row(); }
  bool RowShown() const { return Row() && Row()->IsShown() && PublishingShown(); }
  FlatButton* Button() const { return window_->ServiceButton("vk"); }
  std::string Tooltip() const { return Button()->GetToolTipText().utf8_string(); }
  std::string Uri() const { return window_->Browser().CurrentUri(); }
  std::string Status() const { return Panel() ? Panel()->StatusText() : std::string(); }
  bool OnAuthorizePage() const {
    return Uri().rfind(server_->BaseUrl() + "/authorize?", 0) == 0 &&
           !window_->Browser().IsLoading();
  }
  int Requests(const std::string& what) {
    return ControlJson(*server_, "/_control/requests").value(what, 0);
  }
  json Posts() { return ControlJson(*server_, "/_control/posts"); }
  json LastParams(const std::string& path) {
    const json log = ControlJson(*server_, "/_control/log");
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if ((*it)["path"] == path) return (*it)["params"];
    return json::object();
  }
  std::vector<std::string> WallNames() const {
    std::vector<std::string> names;
    for (unsigned i = 0; i < Panel()->WallChoice()->GetCount(); ++i)
      names.push_back(Panel()->WallChoice()->GetString(i).utf8_string());
    return names;
  }

  // "войти" on the ВКонтакте page; true once VK ID's page is on show in the
  // view.
  bool PressSignIn() {
    Vk().ShowAccountsDialog();
    if (!PumpUntil([&] { return Panel() && Panel()->IsShownOnScreen(); })) return false;
    Click(Panel()->SignInButton());
    return PumpUntil([&] { return OnAuthorizePage() && WaitForPageText("Вход через VK ID"); },
                     20000);
  }

  // What the user does on VK ID's page: the login form, then a button.
  void AnswerOnThePage(const std::string& button) {
    EXPECT_EQ(Script("document.getElementById('login').value = 'alice';"
                     "document.getElementById('password').value = 'correct horse';"
                     "document.getElementById(request).click(); return 'pressed';",
                     button),
              "pressed");
  }

  std::string SignInOutcome() {
    EXPECT_TRUE(PumpUntil([&] { return !Vk().SigningIn(); }, 30000)) << Status();
    return Status();
  }

  void SignIn() {
    ASSERT_TRUE(PressSignIn());
    AnswerOnThePage("allow");
    ASSERT_EQ(SignInOutcome().rfind("Вход выполнен", 0), 0u) << Status();
  }

  void ChooseWall(int index) {
    wxChoice* choice = Panel()->WallChoice();
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(event);
  }

  PostTexts Article() const {
    return {"https://blog.example/2024/post?a=1&b=%D0%B0", "Статья «о кириллице» & ещё",
            "Описание статьи: ёлки и щи", "мой блог, Путешествия по России"};
  }

  void OpenRow() {
    const PostTexts texts = Article();
    SetTexts(texts.url, texts.title, texts.description, texts.tags);
    ClickInColumn(Button());
    ASSERT_TRUE(PumpUntil([&] { return RowShown(); }));
    ASSERT_TRUE(Vk().CanPublish()) << Row()->NoticeText();
  }

  // "опубликовать отмеченные"; the notice once the worker is done.
  std::string Publish() {
    const int before = Requests("wall.post") + Requests("wall.get");
    PressPublishTicked();
    EXPECT_TRUE(PumpUntil(
        [&] { return !Vk().Sending() && Requests("wall.post") + Requests("wall.get") > before; },
        60000))
        << "the press arrived";
    return Row()->NoticeText();
  }

  std::unique_ptr<FixtureServer> server_;
  std::shared_ptr<KeyringSecretStore> keyring_ = std::make_shared<KeyringSecretStore>();
};

TEST_F(VkWindowTest, WithoutAnAccountTheButtonOpensTheSharePage) {
  StartWindow();
  const PostTexts texts = Article();
  SetTexts(texts.url, texts.title, texts.description, texts.tags);
  ClickInColumn(Button());
  ASSERT_TRUE(PumpUntil([&] { return Uri().rfind("https://vk.com/share.php?url=", 0) == 0; }))
      << Uri();
  EXPECT_EQ(Row(), nullptr);
  // The page says which app signs in.
  Vk().ShowAccountsDialog();
  ASSERT_TRUE(PumpUntil([&] { return Panel() && Panel()->IsShownOnScreen(); }));
  std::string appLine = Panel()->AppIdLine()->GetLabelText().utf8_string();
  std::replace(appLine.begin(), appLine.end(), '\n', ' ');
  EXPECT_EQ(appLine, "Вход через ваше приложение VK ID (№ 51234567) из services.json.");
  EXPECT_TRUE(Panel()->SignInButton()->IsEnabled());
}

TEST_F(VkWindowTest, TheSignInOnVkIdsPageIsCaughtAndKeepsTheTokensOnlyInTheKeyring) {
  StartWindow();
  const std::string elsewhere = server_->BaseUrl() + "/_control/posts";
  struct Case {
    const char* what;
    std::string before;  // the page on show; "": the start page
    const char* button;
    const char* said;  // how the page's line begins
  };
  const Case cases[] = {
      {"cancelled", "", "cancel", "VK ID не принял вход (access_denied"},
      {"allowed", elsewhere, "allow", "Вход выполнен: учётная запись ВКонтакте id1234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.before.empty()) {
      window_->Browser().Navigate(c.before);
      ASSERT_TRUE(PumpUntil([&] { return Uri() == c.before && !window_->Browser().IsLoading(); }));
    }
    ASSERT_TRUE(PressSignIn()) << Status();
    EXPECT_FALSE(Panel()->IsShownOnScreen()) << "the page is not hidden by the dialog";
    if (std::string(c.what) == "allowed" && ShotsFolder())
      SaveShot(window_, std::string(ShotsFolder()) + "/vk-sign-in.png");
    AnswerOnThePage(c.button);
    EXPECT_EQ(SignInOutcome().rfind(c.said, 0), 0u) << Status();
    EXPECT_TRUE(PumpUntil([&] { return Panel()->IsShownOnScreen(); })) << "back with the outcome";
    // The view goes back to its page; the redirect was never loaded nor
    // handed to the desktop.
    if (c.before.empty())
      EXPECT_TRUE(WaitForPageText("Анна")) << Uri();
    else
      EXPECT_TRUE(PumpUntil([&] { return Uri() == c.before; })) << Uri();
    EXPECT_NE(Uri().rfind("vk", 0), 0u) << Uri();
    EXPECT_TRUE(std::none_of(opener_.opened.begin(), opener_.opened.end(),
                             [](const auto& a) { return a.rfind("vk", 0) == 0; }));
    EXPECT_EQ(Requests("/oauth2/auth"), std::string(c.what) == "allowed" ? 1 : 0);
  }
  // The account in the settings, its tokens in the keyring and in no file.
  const auto kept = VkAccountStore(store_->SettingsFile()).Load().account;
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->userId, kUserId);
  const auto session = KeptVkSession(*keyring_, kUserId);
  ASSERT_TRUE(session);
  ASSERT_GE(session->accessToken.size(), 20u);
  EXPECT_EQ(FilesHolding(session->accessToken), std::vector<std::string>{});
  EXPECT_EQ(FilesHolding(session->refreshToken), std::vector<std::string>{});
  EXPECT_FALSE(Panel()->SignInButton()->IsEnabled());
  EXPECT_TRUE(Panel()->SignOutButton()->IsEnabled());
  EXPECT_TRUE(Vk().Connected());
}

TEST_F(VkWindowTest, AnAnswerWithAForgedStateIsDroppedAndTheSignInWaits) {
  StartWindow();
  ASSERT_TRUE(PressSignIn()) << Status();
  const std::string forged = std::string("vk") + kAppId + "://vk.com/blank.html?code=abc" +
                             "&device_id=dev&state=forgedforgedforgedforgedforgedforged";
  EXPECT_EQ(Script("location.href = request; return 1;", forged), "1");
  ASSERT_TRUE(PumpUntil([&] { return Vk().RefusedRedirects() > 0 || !Vk().SigningIn(); }, 20000))
      << "the forged address reached the view";
  EXPECT_TRUE(Vk().SigningIn()) << Status();
  EXPECT_EQ(Vk().RefusedRedirects(), 1);
  EXPECT_EQ(Requests("/oauth2/auth"), 0);
  EXPECT_TRUE(PumpUntil([&] { return OnAuthorizePage(); })) << Uri();

  AnswerOnThePage("allow");
  EXPECT_EQ(SignInOutcome().rfind("Вход выполнен", 0), 0u) << Status();
  EXPECT_EQ(Requests("/oauth2/auth"), 1);
}

TEST_F(VkWindowTest, TheWallChooserOffersTheCommunitiesTheAccountRunsAndKeepsTheChoice) {
  StartWindow();
  SignIn();
  // groups.get with the admin and editor filters: two of the account's four
  // communities.
  EXPECT_EQ(LastParams("/method/groups.get").value("filter", ""), "admin,editor");
  const std::vector<std::string> walls = WallNames();
  ASSERT_EQ(walls.size(), 3u) << ::testing::PrintToString(walls);
  EXPECT_EQ(walls[0], "Своя стена");
  EXPECT_NE(walls[1].find("(вы администратор)"), std::string::npos) << walls[1];
  EXPECT_NE(walls[2].find("(вы редактор)"), std::string::npos) << walls[2];
  EXPECT_EQ(Panel()->WallChoice()->GetSelection(), 0);

  ChooseWall(2);
  EXPECT_EQ(Status().rfind("Записи будут публиковаться на стене сообщества «", 0), 0u) << Status();
  const auto kept = VkAccountStore(store_->SettingsFile()).Load().account;
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->wall, VkWall{1002});
  if (ShotsFolder()) SaveShot(Panel(), std::string(ShotsFolder()) + "/vk-wall-chooser.png");

  // The window made anew: the choice is kept, the list asked for again.
  Restart();
  Vk().ShowAccountsDialog();
  ASSERT_TRUE(PumpUntil([&] { return Panel() && Panel()->IsShownOnScreen(); }));
  ASSERT_TRUE(PumpUntil([&] { return !Vk().FetchingWalls() && WallNames().size() == 3; }, 20000));
  EXPECT_EQ(WallNames(), walls);
  EXPECT_EQ(Panel()->WallChoice()->GetSelection(), 2);
}

TEST_F(VkWindowTest, ACommunityPostGoesAsTheCommunityWithItsLinkAndTicksAfterARestart) {
  StartWindow();
  SignIn();
  ChooseWall(1);
  OpenRow();
  EXPECT_EQ(Row()->Card()->Content().layout, CardLayout::kPictureWithCaption);
  EXPECT_EQ(Row()->Card()->Content().address, Article().url);
  EXPECT_NE(AccessibleDescription(Row()->Card()).find("её карточку ВКонтакте нарисует сам"),
            std::string::npos)
      << AccessibleDescription(Row()->Card());
  const std::string notice = Publish();
  const std::string link = "https://vk.com/wall-1001_1";
  EXPECT_NE(notice.find("Опубликовано на стене сообщества"), std::string::npos) << notice;
  EXPECT_NE(notice.find(link), std::string::npos) << notice;

  const json posts = Posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["owner_id"], -1001);
  EXPECT_EQ(posts[0]["from_group"], "1");
  EXPECT_EQ(posts[0]["links"], json::array({Article().url}));
  EXPECT_EQ(posts[0]["text"], Row()->Text()->GetValue().utf8_string());
  EXPECT_TRUE(IsVkKey(posts[0].value("guid", "")));

  EXPECT_TRUE(Button()->IsTicked());
  EXPECT_NE(Tooltip().find("\n" + link), std::string::npos) << Tooltip();

  Restart();
  ASSERT_TRUE(Vk().Connected());
  EXPECT_TRUE(Button()->IsTicked());
  EXPECT_NE(Tooltip().find("\nопубликовано "), std::string::npos) << Tooltip();
  EXPECT_NE(Tooltip().find("\n" + link), std::string::npos) << Tooltip();
  if (const char* dir = ShotsFolder()) {
    for (const LineupEntry& entry : window_->Lineup().All())
      if (entry.id != "vk") window_->SetServiceShown(entry.id, false);
    window_->Refresh();
    window_->Update();
    PumpFor(300);
    const wxRect r = Button()->GetScreenRect();
    wxUIActionSimulator().MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    PumpFor(2000);
    SaveShot(window_, std::string(dir) + "/vk-posted-tick.png", 500);
  }
  // Its button opens the post; nothing is sent.
  ClickInColumn(Button());
  ASSERT_TRUE(PumpUntil([&] { return Uri() == link; })) << Uri();
  EXPECT_EQ(Posts().size(), 1u);
}

TEST_F(VkWindowTest, ALostAnswerIsLookedUpOnTheWallAndEndsInOnePost) {
  StartWindow();
  SignIn();
  OpenRow();
  server_->Control("/_control/drop-next-post");
  const std::string notice = Publish();
  EXPECT_TRUE(PumpUntil([&] { return Requests("wall.get") > 0; }));
  EXPECT_EQ(notice.rfind("Запись уже была на своей стене: https://vk.com/wall1234567_1", 0), 0u)
      << notice;
  EXPECT_EQ(Posts().size(), 1u);
  EXPECT_EQ(Requests("wall.post"), 1);
  EXPECT_TRUE(Button()->IsTicked());
}

TEST_F(VkWindowTest, ACaptchaIsShownAnsweredAndTheSendGoesOnceWithItsAnswer) {
  StartWindow();
  SignIn();
  OpenRow();
  server_->Control("/_control/captcha-next");
  std::string notice = Publish();
  EXPECT_EQ(notice.rfind("ВКонтакте просит ввести символы с картинки", 0), 0u) << notice;
  EXPECT_TRUE(Posts().empty());
  ASSERT_TRUE(Row()->CaptchaField()->IsShown());
  EXPECT_TRUE(Row()->CaptchaPicture()->IsShown()) << "the picture was fetched and decoded";
  EXPECT_TRUE(Row()->CaptchaPicture()->GetBitmap().IsOk());
  const std::string sid = LastParams("/method/wall.post").value("captcha_sid", "");
  EXPECT_TRUE(sid.empty()) << "no answer went with the first send";

  Row()->CaptchaField()->SetValue("quillbay");
  notice = Publish();
  EXPECT_EQ(notice.rfind("Опубликовано на своей стене", 0), 0u) << notice;
  EXPECT_EQ(Posts().size(), 1u);
  EXPECT_EQ(Requests("wall.post"), 2);
  const json answered = LastParams("/method/wall.post");
  EXPECT_FALSE(answered.value("captcha_sid", "").empty());
  EXPECT_EQ(answered.value("captcha_key", ""), "quillbay");
  EXPECT_FALSE(Row()->CaptchaField()->IsShown());
}

TEST_F(VkWindowTest, TokensPastTheirLifetimeAreRenewedAndARefusedRenewalAsksToSignInAgain) {
  StartWindow();
  // Tokens that run out within the margin: every use renews them first.
  server_->Control("/_control/lifetime?seconds=60");
  SignIn();
  OpenRow();
  const int exchanges = Requests("/oauth2/auth");
  std::string notice = Publish();
  EXPECT_EQ(notice.rfind("Опубликовано", 0), 0u) << notice;
  EXPECT_GT(Requests("/oauth2/auth"), exchanges) << "renewed on the way";

  server_->Control("/_control/revoke");
  // The publishing window, grown with its card, may cover the column: it is
  // closed, as a user would, before the button is pressed.
  window_->Publishing()->Close();
  ASSERT_TRUE(PumpUntil([&] { return !window_->Publishing()->IsShown(); }));
  SetTexts("https://blog.example/other", "Другая", "", "");
  ClickInColumn(Button());
  ASSERT_TRUE(PumpUntil([&] { return Vk().CanPublish(); }));
  const int before = Requests("/oauth2/auth");
  PressPublishTicked();
  ASSERT_TRUE(
      PumpUntil([&] { return !Vk().Sending() && Requests("/oauth2/auth") > before; }, 60000));
  notice = Row()->NoticeText();
  EXPECT_EQ(notice.rfind("ВКонтакте больше не принимает вход программы", 0), 0u) << notice;
  EXPECT_TRUE(Row()->AccountsButton()->IsShown());
  EXPECT_EQ(Posts().size(), 1u);
  EXPECT_FALSE(Vk().Connected());
}

// A wall post for later is kept by the program: the history has it for
// ВКонтакте at its time under a key of VK's, and nothing goes now.
TEST_F(VkWindowTest, APostForLaterIsKeptForItsTimeAndNothingGoesNow) {
  StartWindow();
  SignIn();
  OpenRow();
  const std::int64_t due = (std::time(nullptr) / 60 + 90) * 60;
  window_->Publishing()->ChooseTime(due);
  Click(window_->Publishing()->ScheduleButton());
  ASSERT_TRUE(PumpUntil([&] { return Row()->State() == RowState::kScheduled; }))
      << Row()->NoticeText();
  EXPECT_FALSE(Vk().CanPublish()) << "the row does not post it a second time";
  std::string setAside;
  const auto history = PostHistory::Open(historyFile_, &setAside);
  ASSERT_TRUE(history);
  const std::vector<ScheduledPost> pending = ScheduledPosts(*history).Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].service, kVkServiceId);
  EXPECT_EQ(pending[0].due, due);
  EXPECT_EQ(pending[0].texts.url, Article().url);
  EXPECT_TRUE(IsVkKey(pending[0].key)) << pending[0].key;
  EXPECT_EQ(Requests("wall.post"), 0);
  EXPECT_TRUE(Posts().empty());
}

}  // namespace
}  // namespace quillbay::test
