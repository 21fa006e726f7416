// The publishing window with two networks connected, against the tests' own
// strict Mastodon and Telegram servers: one press of "опубликовать
// отмеченные" sends both rows at the same time, each once; a press while
// they are sending sends nothing more; a row refused leaves the other
// posted and offers "повторить", which sends it once; a quit while both are
// sending waits for the answers that come, and a window made anew on the same
// history neither sends Mastodon's status again nor Telegram's message
// without the user's word.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "network/network_support.h"
#include "networks/mastodon/mastodon_account.h"
#include "networks/mastodon/mastodon_account_panel_ui.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_publishing_ui.h"
#include "posting/post_row_ui.h"
#include "posting/publishing_window_ui.h"
#include "publishing/post_history.h"
#include "publishing/secret_store.h"
#include "support/main_window_fixture.h"
#include "widgets/accessibility_ui.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

using nlohmann::json;

constexpr const char* kToken = "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789ab";
constexpr const char* kChannel = "@quillbay_news";

std::string Text(const wxWindow* control) { return control->GetLabel().utf8_string(); }

class PublishingWindowTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    mastodon_ = std::make_unique<FixtureServer>("mastodon_server.py");
    // The engine reaches the Mastodon server's sign-in page as the server
    // it is.
    WebKitBrowserHost::UseHttpProxyForAllViews(mastodon_->BaseUrl());
    telegramApi_ = telegram_.BaseUrl();
    secrets_ = keyring_;
  }

  void TearDown() override {
    MainWindowFixture::TearDown();
    // Nothing left waiting in the servers for a window that is gone.
    mastodon_->Control("/_control/release-posts");
    telegram_.Control("/_control/release-posts");
    keyring_->Remove(kTelegramServiceId, kChannel);
    keyring_->Remove(kMastodonAppServiceId, mastodon_->BaseUrl());
    DisconnectMastodonAccount(*keyring_, mastodon_->BaseUrl(), MastodonName());
  }

  // The Telegram channel connected before the window starts, Mastodon
  // signed in on its server's page in the view, the post in the fields.
  void StartWithBothConnected() {
    {
      CurlExchanger http;
      ConnectTelegramChannel(http, *keyring_, telegram_.BaseUrl(), kToken, kChannel);
    }
    ASSERT_TRUE(telegramChannels_->Save(kChannel));
    StartWindow();
    ASSERT_NO_FATAL_FAILURE(SignInToMastodon());
    SetTexts(kUrl, "Заголовок записи", "Описание записи", "кот");
  }

  void StartWindow() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
  }

  void SignInToMastodon() {
    Mastodon().ShowAccountsDialog();
    MastodonAccountPanel* panel = Mastodon().AccountsPanel();
    ASSERT_TRUE(PumpUntil([&] { return panel && panel->IsShownOnScreen(); }));
    panel->ServerField()->SetValue(wxString::FromUTF8(mastodon_->BaseUrl()));
    Click(panel->SignInButton());
    ASSERT_TRUE(PumpUntil(
        [&] {
          return window_->Browser().CurrentUri().rfind(mastodon_->BaseUrl() + "/oauth/authorize?",
                                                       0) == 0 &&
                 !window_->Browser().IsLoading() && WaitForPageText("Authorization required");
        },
        20000));
    ASSERT_EQ(Script("document.getElementById('username').value = 'alice';"
                     "document.getElementById('password').value = 'correct horse';"
                     "document.getElementById('authorize').click(); return 'pressed';"),
              "pressed");
    ASSERT_TRUE(PumpUntil([&] { return !Mastodon().SigningIn(); }, 30000));
    ASSERT_EQ(panel->StatusText().rfind("Вход выполнен", 0), 0u) << panel->StatusText();
    wxGetTopLevelParent(panel)->Hide();
  }

  // "публикация" from its button beside "заполнить поля", with both rows
  // ready to go (Mastodon's once its server told its limits).
  void OpenWithBothReady() {
    Click(window_->Controls().publishButton);
    ASSERT_TRUE(PumpUntil([&] { return PublishingShown() && MastodonRow() && TelegramRow(); }));
    ASSERT_TRUE(
        PumpUntil([&] { return Mastodon().CanPublish() && Telegram().CanPublish(); }, 20000))
        << MastodonRow()->NoticeText() << " / " << TelegramRow()->NoticeText();
  }

  std::string MastodonName() const {
    return "alice@127.0.0.1:" + std::to_string(mastodon_->port());
  }
  MastodonPublishing& Mastodon() const { return window_->Network<MastodonPublishing>(); }
  TelegramPublishing& Telegram() const { return window_->Network<TelegramPublishing>(); }
  PostRow* MastodonRow() const { return Mastodon().Row(); }
  PostRow* TelegramRow() const { return Telegram().Row(); }
  int Statuses() const {
    return static_cast<int>(ControlJson(*mastodon_, "/_control/statuses").size());
  }
  int Messages() const {
    return static_cast<int>(ControlJson(telegram_, "/_control/messages").size());
  }
  int Held(const FixtureServer& server) const {
    return ControlJson(server, "/_control/held").value("held", -1);
  }
  std::string State(const PostRow* row) const { return Text(row->StateLine()); }
  std::string Accessible(wxWindow* window) const {
    return atk_object_get_name(gtk_widget_get_accessible(window->GetHandle()));
  }

  std::optional<ServiceOutcome> Latest(const std::string& service) const {
    std::string setAside;
    const auto history = PostHistory::Open(historyFile_, &setAside);
    if (!history) return std::nullopt;
    const auto latest = history->LatestForAddress(kUrl);
    const auto it = latest.find(service);
    if (it == latest.end()) return std::nullopt;
    return it->second;
  }

  // Both servers hold their posts; one press sends both rows, and both
  // requests are at their servers at once.
  void SendBothAndHoldThem() {
    mastodon_->Control("/_control/hold-posts");
    telegram_.Control("/_control/hold-posts");
    PressPublishTicked();
    ASSERT_TRUE(PumpUntil([&] { return Held(*mastodon_) == 1 && Held(telegram_) == 1; }, 20000))
        << "both requests under way together";
  }

  const std::string kUrl = "http://blog.example/2024/both?a=1";
  std::unique_ptr<FixtureServer> mastodon_;
  FixtureServer telegram_{"telegram_server.py", {kToken}};
  std::shared_ptr<KeyringSecretStore> keyring_ = std::make_shared<KeyringSecretStore>();
};

TEST_F(PublishingWindowTest, OnePressSendsBothRowsAtOnceEachOnceAndAPressWhileSendingSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(StartWithBothConnected());
  ASSERT_NO_FATAL_FAILURE(OpenWithBothReady());
  EXPECT_EQ(Text(window_->Publishing()), "публикация");
  // In the column's order, each ticked and waiting, and heard so.
  const std::vector<PostRow*> rows = window_->Publishing()->ShownRows();
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<std::string> column = window_->Lineup().ShownIds();
  const bool telegramFirst = std::find(column.begin(), column.end(), "telegram") <
                             std::find(column.begin(), column.end(), "mastodon");
  EXPECT_EQ(rows[0], telegramFirst ? TelegramRow() : MastodonRow());
  EXPECT_EQ(rows[1], telegramFirst ? MastodonRow() : TelegramRow());
  // Moved in the column, they follow it.
  ASSERT_TRUE(window_->MoveService(telegramFirst ? "mastodon" : "telegram", -1));
  while (window_->MoveService(telegramFirst ? "mastodon" : "telegram", -1)) {
  }
  Click(window_->Controls().publishButton);
  ASSERT_TRUE(PumpUntil([&] { return window_->Publishing()->ShownRows()[0] != rows[0]; }));
  EXPECT_EQ(window_->Publishing()->ShownRows()[0], telegramFirst ? MastodonRow() : TelegramRow());
  for (PostRow* row : rows) {
    EXPECT_TRUE(row->Tick()->GetValue());
    EXPECT_EQ(State(row), "ждёт");
  }
  EXPECT_EQ(Accessible(MastodonRow()).rfind("Mastodon, ждёт. Осталось", 0), 0u)
      << Accessible(MastodonRow());
  EXPECT_EQ(Accessible(TelegramRow()).rfind("Telegram, ждёт. Осталось", 0), 0u)
      << Accessible(TelegramRow());

  ASSERT_NO_FATAL_FAILURE(SendBothAndHoldThem());
  EXPECT_TRUE(Mastodon().Sending());
  EXPECT_TRUE(Telegram().Sending());
  for (PostRow* row : rows) EXPECT_EQ(State(row), "отправляется…");
  EXPECT_EQ(Accessible(TelegramRow()).rfind("Telegram, отправляется…", 0), 0u)
      << Accessible(TelegramRow());
  // Nothing is left to go: the button rests, and its press, delivered all
  // the same, sends nothing.
  EXPECT_TRUE(PumpUntil([&] { return !window_->Publishing()->PublishButton()->IsEnabled(); }));
  EXPECT_EQ(window_->Publishing()->PublishTicked(), 0);

  // "Закрыть" only hides the window: the rows go on, and what comes of them
  // is written down.
  Click(window_->Publishing()->FindWindow(wxID_CLOSE));
  ASSERT_TRUE(PumpUntil([&] { return !window_->Publishing()->IsShown(); })) << "the click arrived";
  mastodon_->Control("/_control/release-posts");
  telegram_.Control("/_control/release-posts");
  ASSERT_TRUE(PumpUntil([&] { return !Mastodon().Sending() && !Telegram().Sending(); }, 30000));
  EXPECT_EQ(Latest(kMastodonServiceId)->state, OutcomeState::kPosted);
  EXPECT_EQ(Latest(kTelegramServiceId)->state, OutcomeState::kPosted);
  Click(window_->Controls().publishButton);
  ASSERT_TRUE(PumpUntil([&] { return PublishingShown(); }));
  EXPECT_EQ(Statuses(), 1);
  EXPECT_EQ(Messages(), 1);
  EXPECT_EQ(ControlJson(*mastodon_, "/_control/requests").value("POST /api/v1/statuses", 0), 1);
  EXPECT_EQ(ControlJson(telegram_, "/_control/requests").value("sendMessage", 0), 1);
  // Each published, with the time and the link, and no longer ticked.
  for (PostRow* row : rows) {
    EXPECT_EQ(State(row).rfind("опубликовано ", 0), 0u) << State(row);
    EXPECT_EQ(State(row).size(), std::string("опубликовано 12:34").size()) << State(row);
    EXPECT_FALSE(row->Tick()->GetValue());
    EXPECT_TRUE(row->PostLink()->IsShown());
    EXPECT_FALSE(row->RetryButton()->IsShown());
  }
  const auto posted = Latest(kMastodonServiceId);
  ASSERT_TRUE(posted);
  EXPECT_EQ(MastodonRow()->PostLink()->GetURL().utf8_string(), posted->link);
  EXPECT_EQ(Accessible(MastodonRow()).rfind("Mastodon, опубликовано ", 0), 0u)
      << Accessible(MastodonRow());

  // The link opens in the program's view.
  wxHyperlinkEvent click(MastodonRow()->PostLink(), MastodonRow()->PostLink()->GetId(),
                         MastodonRow()->PostLink()->GetURL());
  MastodonRow()->PostLink()->GetEventHandler()->ProcessEvent(click);
  EXPECT_TRUE(PumpUntil([&] { return window_->Browser().CurrentUri() == posted->link; }))
      << window_->Browser().CurrentUri();
}

TEST_F(PublishingWindowTest, ARowRefusedLeavesTheOtherPostedAndItsRetrySendsItOnce) {
  ASSERT_NO_FATAL_FAILURE(StartWithBothConnected());
  ASSERT_NO_FATAL_FAILURE(OpenWithBothReady());
  // Telegram's flood limit, as its API answers it.
  telegram_.Control("/_control/fail-next?status=429&retry_after=7");
  PressPublishTicked();
  ASSERT_TRUE(PumpUntil(
      [&] {
        return !Mastodon().Sending() && !Telegram().Sending() &&
               MastodonRow()->State() != RowState::kReady &&
               TelegramRow()->State() != RowState::kReady;
      },
      30000))
      << "the press arrived";
  EXPECT_EQ(MastodonRow()->State(), RowState::kPosted);
  EXPECT_EQ(Statuses(), 1);
  EXPECT_EQ(TelegramRow()->State(), RowState::kFailed);
  EXPECT_EQ(State(TelegramRow()), "не опубликовано");
  EXPECT_EQ(Messages(), 0);
  EXPECT_EQ(TelegramRow()->NoticeText().rfind("Telegram просит подождать", 0), 0u)
      << TelegramRow()->NoticeText();
  ASSERT_TRUE(TelegramRow()->RetryButton()->IsShown());
  EXPECT_EQ(Text(TelegramRow()->RetryButton()), "повторить");
  EXPECT_EQ(Accessible(TelegramRow()).rfind("Telegram, не опубликовано", 0), 0u)
      << Accessible(TelegramRow());

  // "повторить": that row alone, once; Mastodon's status is not touched.
  Click(TelegramRow()->RetryButton());
  ASSERT_TRUE(PumpUntil([&] { return TelegramRow()->State() == RowState::kPosted; }, 30000))
      << TelegramRow()->NoticeText();
  EXPECT_EQ(Messages(), 1);
  EXPECT_EQ(ControlJson(telegram_, "/_control/requests").value("sendMessage", 0), 2);
  EXPECT_EQ(ControlJson(*mastodon_, "/_control/requests").value("POST /api/v1/statuses", 0), 1);
  EXPECT_EQ(Statuses(), 1);
  EXPECT_FALSE(TelegramRow()->RetryButton()->IsShown());
}

TEST_F(PublishingWindowTest, AQuitWhileBothSendWaitsForTheirAnswersAndAStartAfterItSendsNoneTwice) {
  ASSERT_NO_FATAL_FAILURE(StartWithBothConnected());
  ASSERT_NO_FATAL_FAILURE(OpenWithBothReady());
  ASSERT_NO_FATAL_FAILURE(SendBothAndHoldThem());

  // The window closed as the user closes it; Mastodon answers during the
  // wait, Telegram only after the program has gone.
  WatchForDestruction();
  window_->Close();
  EXPECT_FALSE(window_->IsShown());
  mastodon_->Control("/_control/release-posts");
  ASSERT_TRUE(PumpUntil([&] { return windowDestroyed_; }, 15000)) << "the wait is bounded";
  window_ = nullptr;
  const auto mastodon = Latest(kMastodonServiceId);
  ASSERT_TRUE(mastodon);
  EXPECT_EQ(mastodon->state, OutcomeState::kPosted) << "its answer came within the wait";
  const auto telegram = Latest(kTelegramServiceId);
  ASSERT_TRUE(telegram);
  EXPECT_EQ(telegram->state, OutcomeState::kSending) << "left under way";
  telegram_.Control("/_control/release-posts");
  ASSERT_TRUE(PumpUntil([&] { return Messages() == 1; }, 20000)) << "the message did arrive";

  // Made anew on the same history: Mastodon's row is published and
  // unticked; Telegram's press asks first, and without the user's word
  // nothing goes.
  StartWindow();
  SetTexts(kUrl, "Заголовок записи", "Описание записи", "кот");
  window_->OpenPublishing();
  ASSERT_TRUE(PumpUntil([&] { return PublishingShown() && MastodonRow() && TelegramRow(); }));
  EXPECT_EQ(MastodonRow()->State(), RowState::kPosted);
  EXPECT_FALSE(MastodonRow()->Tick()->GetValue());
  EXPECT_FALSE(Mastodon().CanPublish());
  EXPECT_EQ(MastodonRow()->PostLink()->GetURL().utf8_string(), mastodon->link);
  ASSERT_TRUE(PumpUntil([&] { return Telegram().CanPublish(); }));
  SetOfferAnswer(false);
  PressPublishTicked();
  ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); })) << "the press arrived and asked";
  EXPECT_NE(boxes_.back().text.find("прервалась"), std::string::npos) << boxes_.back().text;
  EXPECT_FALSE(Telegram().Sending());
  EXPECT_EQ(Messages(), 1);
  EXPECT_EQ(Statuses(), 1);
  EXPECT_EQ(ControlJson(*mastodon_, "/_control/requests").value("POST /api/v1/statuses", 0), 1);
  EXPECT_TRUE(TelegramRow()->Tick()->GetValue());
}

TEST_F(PublishingWindowTest, WithNoNetworkConnectedItOpensByF9AndSaysHowToConnectOne) {
  StartWindow();
  window_->Raise();
  window_->Controls().titleField->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == window_->Controls().titleField; }));
  wxUIActionSimulator sim;
  const wxRect field = window_->Controls().titleField->GetScreenRect();
  sim.MouseMove(field.x + field.width / 2, field.y + field.height / 2);
  PumpFor(30);
  sim.Char(WXK_F9);
  ASSERT_TRUE(PumpUntil([&] { return PublishingShown(); })) << "F9 opened it";
  PublishingWindow* publishing = window_->Publishing();
  EXPECT_TRUE(publishing->ShownRows().empty());
  EXPECT_TRUE(publishing->NoNetworkLine()->IsShown());
  EXPECT_NE(Text(publishing->NoNetworkLine()).find("«учётные записи»"), std::string::npos);
  EXPECT_FALSE(publishing->PublishButton()->IsEnabled());
  // The round's services that need the browser, as the column lists them.
  EXPECT_GT(publishing->RoundServices()->GetCount(), 10u);
  Click(publishing->AccountsButton());
  EXPECT_TRUE(PumpUntil([&] { return window_->AccountsWindow()->IsShownOnScreen(); }));
  window_->AccountsWindow()->Hide();

  // Esc closes it, and only hides it.
  publishing->Raise();
  publishing->StartRoundButton()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == publishing->StartRoundButton(); }));
  const wxRect button = publishing->StartRoundButton()->GetScreenRect();
  sim.MouseMove(button.x + button.width / 2, button.y + button.height / 2);
  PumpFor(30);
  sim.Char(WXK_ESCAPE);
  EXPECT_TRUE(PumpUntil([&] { return !publishing->IsShown(); })) << "Esc closed it";
  EXPECT_EQ(window_->Publishing(), publishing);
}

}  // namespace
}  // namespace quillbay::test
