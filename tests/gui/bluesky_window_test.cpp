// Posting to Bluesky in the real window, without a server: with an account
// the Bluesky button (its click, the menu's item, F3) opens the row with
// exactly the text that would go and its count; without one it opens the
// share page as before; a post found in the history ticks "опубликовано"
// with its time and link, and its button opens the published post.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listbook.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_account_panel_ui.h"
#include "networks/bluesky/bluesky_publishing_ui.h"
#include "networks/bluesky/bluesky_row_ui.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/telegram/telegram_publishing_ui.h"
#include "posting/accounts_dialog_ui.h"
#include "publishing/post_history.h"
#include "services/catalogue_reading.h"
#include "support/failing_secret_store.h"
#include "support/main_window_fixture.h"
#include "support/shipped_service.h"
#include "widgets/accessible_description_ui.h"
#include "widgets/flat_button_ui.h"
#include "window/services_dialog_ui.h"

namespace quillbay::test {
namespace {

const std::string kUrl = "http://blog.example/2024/post?a=1&b=%D0%B0#part";

class BlueskyWindowTest : public MainWindowFixture {
 protected:
  void StartWith(bool account) {
    if (account) {
      ASSERT_TRUE(accounts_->Save(KeptAccount{"anna.example.com", "https://pds.example"}));
    }
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
  }

  FlatButton* Bluesky() const { return window_->ServiceButton("bluesky"); }
  PostRow* Row() const { return window_->Network<BlueskyPublishing>().Row(); }
  bool RowShown() const { return Row() && Row()->IsShown() && PublishingShown(); }
  bool AtSharePage() const {
    return window_->Browser().CurrentUri().rfind("https://bsky.app/intent/compose?text=", 0) == 0;
  }
  std::string Label(wxStaticText* label) const { return label->GetLabelText().utf8_string(); }

  // The F10 menu's item of that text, found in the menu as it comes up
  // (wxNOT_FOUND: not there), once the menu has gone.
  int MenuItem(const char* text) {
    wanted_ = text;
    item_ = wxID_NONE;
    wxWindow* strip = window_->Controls().topStrip;
    strip->Bind(wxEVT_MENU_OPEN, &BlueskyWindowTest::OnMenuOpen, this);
    window_->Controls().urlField->SetFocus();
    wxUIActionSimulator().Char(WXK_F10);
    EXPECT_TRUE(PumpUntil([&] { return item_ != wxID_NONE; }, 5000)) << "the menu came up";
    PumpFor(100);
    strip->Unbind(wxEVT_MENU_OPEN, &BlueskyWindowTest::OnMenuOpen, this);
    return item_;
  }
  void OnMenuOpen(wxMenuEvent& event) {
    event.Skip();
    if (event.GetMenu() && item_ == wxID_NONE) {
      item_ = event.GetMenu()->FindItem(wxString::FromUTF8(wanted_));
      wxTheApp->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
    }
  }
  void SendMenuCommand(int item) {
    wxCommandEvent command(wxEVT_MENU, item);
    window_->GetEventHandler()->ProcessEvent(command);
  }

  // The page "учётные записи" is at, once it is on screen; "" when it does
  // not come up.
  std::string AccountsPageShown() {
    AccountsDialog* dialog = window_->AccountsWindow();
    if (!PumpUntil([&] { return dialog->IsShownOnScreen(); })) return "";
    return dialog->Pages()->GetPageText(dialog->Pages()->GetSelection()).utf8_string();
  }
  const char* wanted_ = "";
  int item_ = wxID_NONE;
  // The row wraps its lines at blanks to its width, which the fonts
  // decide.
  std::string Unwrapped(wxStaticText* label) const { return FoldBlanks(Label(label)); }
};

TEST_F(BlueskyWindowTest, WithAnAccountTheButtonAndF3OpenItsRowWithExactlyTheTextThatGoes) {
  StartWith(true);
  SetTexts(kUrl, "Заголовок «в кавычках» 👍🏽", "Описание с e\u0301 и ещё",
           "мой блог, кот");
  const BlueskyPost post = BuildBlueskyPost(
      ShippedService("bluesky"), {kUrl, "Заголовок «в кавычках» 👍🏽",
                                  "Описание с e\u0301 и ещё", "мой блог, кот"});
  const std::string before = window_->Browser().CurrentUri();

  ClickInColumn(Bluesky());
  ASSERT_TRUE(PumpUntil([&] { return RowShown(); }));
  EXPECT_EQ(Row()->Text()->GetValue().utf8_string(), post.text);
  EXPECT_EQ(post.text,
            "Заголовок «в кавычках» 👍🏽\n\nОписание с e\u0301 и "
            "ещё\n\n" +
                kUrl + "\n\n#мойблог #кот");
  // The emoji with its modifier and the letter with its mark count one each.
  EXPECT_EQ(post.graphemes, wxString::FromUTF8(post.text).length() - 2);
  EXPECT_EQ(Unwrapped(Row()->Count()), CountText(post));
  // The record's card, drawn as Bluesky shows it.
  const LinkCardContent& card = Row()->Card()->Content();
  EXPECT_EQ(card.layout, CardLayout::kPictureOnTop);
  EXPECT_EQ(card.address, kUrl);
  EXPECT_EQ(card.title, "Заголовок «в кавычках» 👍🏽");
  EXPECT_EQ(card.description, "Описание с e\u0301 и ещё");
  EXPECT_TRUE(Row()->Card()->IsShownOnScreen());
  EXPECT_TRUE(window_->Network<BlueskyPublishing>().CanPublish());
  // The page's picture is looked for off the GUI thread; the blog is not
  // there, and the card goes without one.
  ASSERT_TRUE(PumpUntil([&] { return !Row()->Card()->Content().pictureLoading; }, 20000));
  EXPECT_FALSE(Row()->Card()->Content().picture);
  ASSERT_FALSE(Row()->Card()->Lines().empty());
  EXPECT_EQ(Row()->Card()->Lines().front().rfind("без картинки (", 0), 0u)
      << Row()->Card()->Lines().front();
  EXPECT_NE(AccessibleDescription(Row()->Card()).find("Картинка карточки: нет ("),
            std::string::npos)
      << AccessibleDescription(Row()->Card());
  EXPECT_EQ(window_->Browser().CurrentUri(), before) << "no share page";
  EXPECT_FALSE(Bluesky()->IsTicked());

  // F3 comes to Bluesky too (every other service hidden): the same row.
  std::vector<std::string> hidden;
  for (const LineupEntry& entry : window_->Lineup().All())
    if (entry.id != "bluesky") hidden.push_back(entry.id);
  for (const std::string& id : hidden) window_->SetServiceShown(id, false);
  window_->Publishing()->Hide();
  PressF3();
  ASSERT_TRUE(PumpUntil([&] { return RowShown(); }));
  EXPECT_EQ(Row()->Text()->GetValue().utf8_string(), post.text);
  EXPECT_EQ(window_->Browser().CurrentUri(), before) << "no share page";

  // The F10 menu's item: the same row. The item is found in the menu as
  // it comes up, and sent once the menu has gone.
  window_->Publishing()->Hide();
  const int blueskyItem = MenuItem("Bluesky");
  ASSERT_NE(blueskyItem, wxNOT_FOUND);
  SendMenuCommand(blueskyItem);
  ASSERT_TRUE(PumpUntil([&] { return RowShown(); }));
  EXPECT_EQ(Row()->Text()->GetValue().utf8_string(), post.text);
  EXPECT_EQ(window_->Browser().CurrentUri(), before) << "no share page";

  // "открыть страницу": the share page with the same text, and its tick.
  Click(Row()->SharePageButton());
  ASSERT_TRUE(PumpUntil([&] { return AtSharePage(); }));
  EXPECT_TRUE(Bluesky()->IsTicked());
}

TEST_F(BlueskyWindowTest, WithoutAnAccountTheButtonOpensTheSharePageAsBefore) {
  StartWith(false);
  SetTexts(kUrl, "Заголовок", "Описание", "тег");
  ClickInColumn(Bluesky());
  ASSERT_TRUE(PumpUntil([&] { return AtSharePage(); }));
  EXPECT_EQ(Row(), nullptr);
  EXPECT_TRUE(Bluesky()->IsTicked());
}

TEST_F(BlueskyWindowTest, ATextOverTheLimitIsShownAndCannotBePublished) {
  StartWith(true);
  std::string title;
  for (int i = 0; i < 31; ++i) title += "Заголовок ";  // 310 graphemes, never cut
  SetTexts(kUrl, title, "Описание", "");
  ClickInColumn(Bluesky());
  ASSERT_TRUE(PumpUntil([&] { return RowShown(); }));
  EXPECT_EQ(Label(Row()->Count()).rfind("Лишних знаков: ", 0), 0u) << Label(Row()->Count());
  EXPECT_FALSE(window_->Network<BlueskyPublishing>().CanPublish());
  EXPECT_NE(Row()->NoticeText().find("сократите заголовок"), std::string::npos);
}

TEST_F(BlueskyWindowTest, APostInTheHistoryTicksOpublikovanoWithItsTimeAndLinkAndOpensThePost) {
  const std::string link = "https://bsky.app/profile/anna.example.com/post/3lbc2abcdefgh";
  {
    std::string setAside;
    auto history = PostHistory::Open(historyFile_, &setAside);
    ASSERT_TRUE(history);
    const auto id = history->AddPost({kUrl, "Заголовок", "Описание", "тег"}, 1700000000);
    history->Record(id, {"bluesky", OutcomeState::kPosted, "", 1700000000, "3lbc2abcdefgh", link});
  }
  StartWith(true);
  SetTexts("http://blog.example/other", "Другой", "", "");
  EXPECT_FALSE(Bluesky()->IsTicked());
  // The address of the post: the round's tick comes from the history.
  window_->Controls().urlField->SetValue(wxString::FromUTF8(kUrl));
  ASSERT_TRUE(PumpUntil([&] { return Bluesky()->IsTicked(); }));
  const std::string tooltip = Bluesky()->GetToolTipText().utf8_string();
  EXPECT_NE(tooltip.find("опубликовано 1"), std::string::npos) << tooltip;
  EXPECT_NE(tooltip.find(".2023 "), std::string::npos) << tooltip;
  EXPECT_NE(tooltip.find(link), std::string::npos) << tooltip;

  ClickInColumn(Bluesky());
  ASSERT_TRUE(PumpUntil([&] { return window_->Browser().CurrentUri() == link; }));
  EXPECT_EQ(Row(), nullptr) << "no preview of a published post";
}

TEST_F(BlueskyWindowTest, TheAccountsDialogComesFromTheMenuAndTheServicesDialog) {
  StartWith(false);
  const int accountsItem = MenuItem("учётные записи…");
  ASSERT_NE(accountsItem, wxNOT_FOUND);
  SendMenuCommand(accountsItem);
  BlueskyAccountPanel* dialog = window_->Network<BlueskyPublishing>().AccountsPanel();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
  EXPECT_EQ(dialog->ServerField()->GetValue().utf8_string(), "https://bsky.social");
  EXPECT_FALSE(dialog->DisconnectButton()->IsEnabled());
  wxGetTopLevelParent(dialog)->Hide();

  // The button in "сервисы" opens the same dialog.
  window_->ShowServicesDialog();
  auto* button = dynamic_cast<wxButton*>(
      wxWindow::FindWindowByName("OpenAccounts", window_->ServicesDialogWindow()));
  ASSERT_TRUE(button);
  Click(button);
  ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));

  // Plain http to another computer is refused before anything is sent.
  dialog->ServerField()->SetValue("http://pds.example");
  dialog->HandleField()->SetValue("anna.example.com");
  dialog->PasswordField()->SetValue("abcd-efgh-ijkl-mnop");
  Click(dialog->ConnectButton());
  ASSERT_TRUE(PumpUntil([&] { return !dialog->StatusText().empty(); }));
  EXPECT_EQ(dialog->StatusText().rfind("Адрес сервера не подходит", 0), 0u) << dialog->StatusText();
  EXPECT_FALSE(window_->Network<BlueskyPublishing>().ConnectingNow());
  EXPECT_FALSE(window_->Network<BlueskyPublishing>().Connected());
}

// Both ways in open the dialog where the user most likely goes: the first
// network, in the order of its pages, that is not connected yet.
TEST_F(BlueskyWindowTest, TheAccountsDialogOpensAtTheFirstNetworkNotConnectedYet) {
  struct Case {
    bool bluesky, mastodon, telegram;  // connected in the settings
    const char* page;
  };
  const Case cases[] = {
      {true, false, true, "Mastodon"},
      {true, true, false, "Telegram"},
      {false, true, false, "Bluesky"},
      // ВКонтакте, whose page comes last, is not signed in here.
      {true, true, true, "ВКонтакте"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(accounts_->Save(
        c.bluesky ? std::optional<KeptAccount>({"anna.example.com", "https://pds.example"})
                  : std::nullopt));
    ASSERT_TRUE(accounts_->SaveMastodon(
        c.mastodon ? std::optional<KeptAccount>({"anna@social.example", "https://social.example"})
                   : std::nullopt));
    ASSERT_TRUE(telegramChannels_->Save(c.telegram ? std::optional<std::string>("@anna_channel")
                                                   : std::nullopt));
    if (window_) {
      window_->Destroy();
      window_ = nullptr;
      PumpFor(100);
    }
    StartWith(false);
    ASSERT_EQ(window_->Network<BlueskyPublishing>().Connected(), c.bluesky);
    ASSERT_EQ(window_->Network<MastodonPublishing>().Connected(), c.mastodon);
    ASSERT_EQ(window_->Network<TelegramPublishing>().Connected(), c.telegram);

    const int item = MenuItem("учётные записи…");
    ASSERT_NE(item, wxNOT_FOUND);
    SendMenuCommand(item);
    EXPECT_EQ(AccountsPageShown(), c.page) << "from the menu";
    window_->AccountsWindow()->Hide();

    window_->ShowServicesDialog();
    auto* button = dynamic_cast<wxButton*>(
        wxWindow::FindWindowByName("OpenAccounts", window_->ServicesDialogWindow()));
    ASSERT_TRUE(button);
    Click(button);
    EXPECT_EQ(AccountsPageShown(), c.page) << "from \"сервисы\"";
    window_->AccountsWindow()->Hide();
    window_->ServicesDialogWindow()->Hide();
  }
}

TEST_F(BlueskyWindowTest,
       AFailureTheProgramDidNotForeseeIsToldInRussianAndItsDetailGoesToStandardError) {
  auto failingStore = std::make_shared<FailingSecretStore>();
  FailingSecretStore& failing = *failingStore;
  secrets_ = failingStore;
  StartWith(true);
  SetTexts(kUrl, "Заголовок", "", "");
  ClickInColumn(Bluesky());
  ASSERT_TRUE(PumpUntil([&] { return RowShown(); }));

  const std::string before = Row()->NoticeText();
  testing::internal::CaptureStderr();
  PressPublishTicked();
  EXPECT_TRUE(window_->Network<BlueskyPublishing>().Sending() || Row()->NoticeText() != before)
      << "the press arrived";
  ASSERT_TRUE(PumpUntil([&] { return !window_->Network<BlueskyPublishing>().Sending(); }, 20000));
  const std::string published = Row()->NoticeText();

  // "отключить": the secret's removal fails the same way.
  window_->Network<BlueskyPublishing>().ShowAccountsDialog();
  BlueskyAccountPanel* panel = window_->Network<BlueskyPublishing>().AccountsPanel();
  ASSERT_TRUE(PumpUntil([&] { return panel->IsShownOnScreen(); }));
  Click(panel->DisconnectButton());
  ASSERT_TRUE(PumpUntil([&] {
    return panel->StatusText().find("не удалён из связки ключей") != std::string::npos;
  })) << panel->StatusText();
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(failing.Calls(), 2);
  EXPECT_EQ(published,
            "Публикация в Bluesky не завершена из-за непредвиденной ошибки программы. Нажмите "
            "«повторить»: второй раз пост не появится.");
  EXPECT_EQ(panel->StatusText(),
            "Пароль приложения Bluesky не удалён из связки ключей из-за непредвиденной ошибки "
            "программы. Удалите его в программе связки ключей рабочего стола (например, «Пароли и "
            "ключи»).");
  // Each detail, for a developer, on standard error only.
  EXPECT_EQ(FailuresTold(errors), 2u) << errors;
}

}  // namespace
}  // namespace quillbay::test
