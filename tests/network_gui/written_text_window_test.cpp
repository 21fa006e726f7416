// A text written in a row for one network, in the real window against the
// tests' Mastodon and Telegram servers: the count follows every key by that
// network's rule, a row over its limit is passed over by "опубликовать
// отмеченные" while the other goes, "как было" brings the template back, and
// the written text comes back with a window made anew and is what is sent.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/russian_counts.h"
#include "network/network_support.h"
#include "networks/mastodon/mastodon_account.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/mastodon/mastodon_sign_in.h"
#include "networks/mastodon/mastodon_status.h"
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_post.h"
#include "networks/telegram/telegram_publishing_ui.h"
#include "networks/telegram/telegram_row_ui.h"
#include "posting/post_row_ui.h"
#include "publishing/http_exchange.h"
#include "support/main_window_fixture.h"
#include "support/shipped_service.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

using nlohmann::json;

constexpr const char* kToken = "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789ab";
constexpr const char* kChannel = "@quillbay_news";

std::string Unwrapped(wxStaticText* line) {
  std::string text = line->GetLabelText().utf8_string();
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

class WrittenTextWindowTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    telegramApi_ = telegram_.BaseUrl();
    secrets_ = keyring_;
    CurlExchanger http;
    ConnectTelegramChannel(http, *keyring_, telegram_.BaseUrl(), kToken, kChannel);
    ASSERT_TRUE(telegramChannels_->Save(std::string(kChannel)));
    SignInToMastodon(http);
    ASSERT_TRUE(accounts_->SaveMastodon(KeptAccount{MastodonName(), mastodon_.BaseUrl()}));
  }

  void TearDown() override {
    MainWindowFixture::TearDown();
    keyring_->Remove(kTelegramServiceId, kChannel);
    keyring_->Remove(kMastodonAppServiceId, mastodon_.BaseUrl());
    DisconnectMastodonAccount(*keyring_, mastodon_.BaseUrl(), MastodonName());
  }

  // The account signed in the server's own way, as a sign-in in the view
  // leaves it: the token in the keyring.
  void SignInToMastodon(HttpExchanger& http) {
    const std::string server = mastodon_.BaseUrl();
    const MastodonSignIn signIn =
        BeginMastodonSignIn(server, MastodonAppFor(http, *keyring_, server));
    HttpExchange form;
    form.method = "POST";
    form.url = server + "/oauth/authorize";
    form.headers = {"Content-Type: application/x-www-form-urlencoded"};
    form.body = signIn.authorizeUrl.substr(signIn.authorizeUrl.find('?') + 1) +
                "&username=alice&password=correct%20horse&decision=allow";
    const HttpReply answer = http.Exchange(form, {});
    ASSERT_EQ(answer.status, 302) << answer.body;
    const SignInRedirect redirect = ReadSignInRedirect(signIn, answer.headers.at("location"));
    ASSERT_EQ(redirect.kind, SignInRedirect::Kind::kCode);
    FinishMastodonSignIn(http, *keyring_, signIn, redirect.code);
  }

  std::string MastodonName() const { return "alice@127.0.0.1:" + std::to_string(mastodon_.port()); }

  // The window with the article in its fields, and both rows shown: the
  // Mastodon one with its server's limits.
  void StartWithBothRows() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
    SetTexts(texts_.url, texts_.title, texts_.description, texts_.tags);
    ClickInColumn(window_->ServiceButton("telegram"));
    ASSERT_TRUE(PumpUntil([&] { return PublishingShown(); }));
    // The publishing window may lie over the column: out of the way for the
    // second button, which brings it back with both rows.
    window_->Publishing()->Hide();
    PumpFor(50);
    ClickInColumn(window_->ServiceButton("mastodon"));
    ASSERT_TRUE(PumpUntil([&] {
      return Telegram().Row() && Mastodon().Row() && Telegram().Row()->IsShown() &&
             Mastodon().Row()->IsShown() && PublishingShown();
    }));
    ASSERT_TRUE(PumpUntil([&] { return Mastodon().CanPublish(); }, 20000))
        << Mastodon().Row()->NoticeText();
    ASSERT_TRUE(Telegram().CanPublish()) << Telegram().Row()->NoticeText();
  }

  // Keys typed at the end of the row's text, as the user types them.
  void TypeInto(PostRow* row, const std::string& keys) {
    wxTextCtrl* text = row->Text();
    window_->Publishing()->Raise();
    wxUIActionSimulator sim;
    const wxRect r = text->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    PumpFor(30);
    text->SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == text; }, 3000);
    text->SetInsertionPointEnd();
    const wxString before = text->GetValue();
    sim.Text(keys.c_str());
    ASSERT_TRUE(PumpUntil([&] { return text->GetValue() == before + wxString::FromUTF8(keys); }))
        << text->GetValue().utf8_string();
  }

  std::string Written(const std::string& id) {
    const auto edited = drafts_->Load().draft.edited;
    const auto it = edited.find(id);
    return it == edited.end() ? std::string("(none)") : it->second;
  }

  MastodonPublishing& Mastodon() const { return window_->Network<MastodonPublishing>(); }
  TelegramPublishing& Telegram() const { return window_->Network<TelegramPublishing>(); }
  json Statuses() const { return ControlJson(mastodon_, "/_control/statuses"); }
  json Messages() const { return ControlJson(telegram_, "/_control/messages"); }

  FixtureServer telegram_{"telegram_server.py", {kToken}};
  FixtureServer mastodon_{"mastodon_server.py"};
  std::shared_ptr<KeyringSecretStore> keyring_ = std::make_shared<KeyringSecretStore>();
  const PostTexts texts_{"https://blog.example/2027/01/пост.html", "Заголовок записи",
                         "Описание записи", "блог"};
};

TEST_F(WrittenTextWindowTest, TheCountFollowsTheTextAsTypedByEachNetworksRule) {
  ASSERT_NO_FATAL_FAILURE(StartWithBothRows());
  // Real keys first: each one counts anew.
  TypeInto(Telegram().Row(), "ab");
  const std::string typed = TelegramPlainText(BuildTelegramPost(texts_).html).value() + "ab";
  TelegramPost afterKeys;
  afterKeys.length = Utf16Length(typed);
  EXPECT_EQ(Unwrapped(Telegram().Row()->Count()), TelegramCountText(afterKeys));
  EXPECT_TRUE(PumpUntil([&] { return Written("telegram") == typed; }));

  struct Case {
    const char* what;
    std::string text;
    std::size_t telegram;  // UTF-16 units of the text the channel shows
    std::size_t mastodon;  // graphemes, an address as 23, a mention without its server
  };
  const Case cases[] = {
      {"a skin-tone emoji", "\U0001F44D\U0001F3FD", 4, 1},
      {"a ZWJ family", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 8, 1},
      {"a combining mark", "e\u0301", 2, 1},
      {"Cyrillic", "Привет, мир", 11, 11},
      {"an address", "см. https://blog.example/очень/длинный/путь", 43, 27},
      {"markup typed by the user", "<b>жирный</b> & @anna@mastodon.example", 38, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Telegram().Row()->Text()->SetValue(wxString::FromUTF8(c.text));
    Mastodon().Row()->Text()->SetValue(wxString::FromUTF8(c.text));
    TelegramPost telegram;
    telegram.length = c.telegram;
    EXPECT_EQ(Unwrapped(Telegram().Row()->Count()), TelegramCountText(telegram));
    const std::string mastodon = Unwrapped(Mastodon().Row()->Count());
    EXPECT_EQ(mastodon.rfind(std::string(FormFor(500 - c.mastodon, kLeftVerb)) + " " +
                                 Counted(500 - c.mastodon, kSignWord) + " из 500;",
                             0),
              0u)
        << mastodon;
    EXPECT_TRUE(Telegram().CanPublish());
    EXPECT_TRUE(Mastodon().CanPublish());
  }
}

TEST_F(WrittenTextWindowTest, ARowOverItsLimitIsPassedOverWhileTheOtherGoes) {
  ASSERT_NO_FATAL_FAILURE(StartWithBothRows());
  const std::string over(4097, 'z');
  Telegram().Row()->Text()->SetValue(wxString::FromUTF8(over));
  PostRow* row = Telegram().Row();
  EXPECT_FALSE(Telegram().CanPublish());
  EXPECT_FALSE(row->Publishable());
  EXPECT_EQ(row->NoticeText(),
            "Текст длиннее, чем допускает Telegram: 4097 знаков при пределе 4096. Сократите текст");
  EXPECT_EQ(Unwrapped(row->StateLine()), "не может быть отправлен");
  EXPECT_NE(row->Count()->GetForegroundColour(), Mastodon().Row()->Count()->GetForegroundColour());
  EXPECT_TRUE(row->Ticked()) << "left ticked, and passed over";
  EXPECT_EQ(row->Text()->GetValue().utf8_string(), over) << "never cut";

  PressPublishTicked();
  ASSERT_TRUE(PumpUntil([&] { return Statuses().size() == 1u && !Mastodon().Sending(); }, 30000))
      << Mastodon().Row()->NoticeText();
  EXPECT_EQ(Statuses()[0].value("status", ""),
            BuildMastodonStatus(ShippedService("mastodon"), texts_, MastodonLimits{}).text);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(ControlJson(telegram_, "/_control/requests").value("sendMessage", 0), 0);
  EXPECT_FALSE(Telegram().Sending());

  // One less fits, and goes alone.
  row->Text()->SetValue(wxString::FromUTF8(std::string(4096, 'z')));
  EXPECT_TRUE(Telegram().CanPublish());
  EXPECT_TRUE(row->NoticeText().empty()) << row->NoticeText();
  PressPublishTicked();
  ASSERT_TRUE(PumpUntil([&] { return Messages().size() == 1u && !Telegram().Sending(); }, 30000))
      << row->NoticeText();
  EXPECT_EQ(Messages()[0].value("text", ""), std::string(4096, 'z'));
  EXPECT_EQ(Statuses().size(), 1u);
}

// "как было" is there only while there is something to bring back, and
// never on a published row.
TEST_F(WrittenTextWindowTest, AsItWasBringsTheTemplateBackAndTheDraftForgetsTheText) {
  ASSERT_NO_FATAL_FAILURE(StartWithBothRows());
  PostRow* row = Mastodon().Row();
  const std::string original = row->Text()->GetValue().utf8_string();
  const std::string count = Unwrapped(row->Count());
  ASSERT_FALSE(original.empty());
  EXPECT_FALSE(row->RevertButton()->IsShown()) << "the template's text: nothing to bring back";
  TypeInto(row, " more");
  ASSERT_TRUE(PumpUntil([&] { return Written("mastodon") == original + " more"; }));
  EXPECT_NE(Unwrapped(row->Count()), count);
  EXPECT_TRUE(row->RevertButton()->IsShown());

  // Typed back to the template's text: nothing to bring back again.
  row->Text()->SetValue(wxString::FromUTF8(original));
  ASSERT_TRUE(PumpUntil([&] { return Written("mastodon") == "(none)"; }));
  EXPECT_EQ(Unwrapped(row->Count()), count);
  EXPECT_FALSE(row->RevertButton()->IsShown());

  TypeInto(row, " more");
  ASSERT_TRUE(PumpUntil([&] { return row->RevertButton()->IsShown(); }));
  Click(row->RevertButton());
  ASSERT_TRUE(PumpUntil([&] { return row->Text()->GetValue().utf8_string() == original; }));
  EXPECT_EQ(Unwrapped(row->Count()), count);
  EXPECT_FALSE(row->RevertButton()->IsShown());
  EXPECT_TRUE(PumpUntil([&] { return Written("mastodon") == "(none)"; }));

  // A written text that goes: once it is published there is nothing to
  // bring back.
  PostRow* telegram = Telegram().Row();
  TypeInto(telegram, " own");
  ASSERT_TRUE(PumpUntil([&] { return telegram->RevertButton()->IsShown(); }));
  PressPublishTicked();
  ASSERT_TRUE(PumpUntil([&] { return Statuses().size() == 1u && Messages().size() == 1u; }, 30000));
  EXPECT_EQ(Statuses()[0].value("status", ""), original);
  ASSERT_TRUE(PumpUntil([&] { return telegram->State() == RowState::kPosted; }));
  EXPECT_FALSE(telegram->RevertButton()->IsShown());
  EXPECT_FALSE(row->RevertButton()->IsShown());
}

TEST_F(WrittenTextWindowTest, AWrittenTextComesBackWithAWindowMadeAnewAndIsWhatIsSent) {
  ASSERT_NO_FATAL_FAILURE(StartWithBothRows());
  const std::string written = "Свой текст <b>как есть</b> & https://blog.example/x\nвторая строка";
  Telegram().Row()->Text()->SetValue(wxString::FromUTF8(written));
  ASSERT_TRUE(PumpUntil([&] { return Written("telegram") == written; }));
  EXPECT_EQ(Written("mastodon"), "(none)");
  window_->Destroy();
  window_ = nullptr;
  PumpFor(100);

  ASSERT_NO_FATAL_FAILURE(StartWithBothRows());
  EXPECT_EQ(Telegram().Row()->Text()->GetValue().utf8_string(), written);
  TelegramPost expected;
  expected.length = Utf16Length(written);
  EXPECT_EQ(Unwrapped(Telegram().Row()->Count()), TelegramCountText(expected));
  EXPECT_EQ(Mastodon().Row()->Text()->GetValue().utf8_string(),
            BuildMastodonStatus(ShippedService("mastodon"), texts_, MastodonLimits{}).text);
  PressPublishTicked();
  ASSERT_TRUE(PumpUntil(
      [&] { return Messages().size() == 1u && Statuses().size() == 1u && !Telegram().Sending(); },
      30000));
  // The channel shows what was written: the user's "<b>" is text.
  EXPECT_EQ(Messages()[0].value("plain", ""), written);
  EXPECT_EQ(Messages()[0].value("text", ""),
            "Свой текст &lt;b&gt;как есть&lt;/b&gt; &amp; <a "
            "href=\"https://blog.example/x\">https://blog.example/x</a>\nвторая строка");
}

// The journal's "повторить" shows an old post's row: it starts from that
// post's template, and what is typed there leaves the draft's text alone.
TEST_F(WrittenTextWindowTest, AnotherPostsRowStartsFromItsTemplateAndLeavesTheDraftsTextAlone) {
  ASSERT_NO_FATAL_FAILURE(StartWithBothRows());
  const std::string written = "Для этого поста";
  Telegram().Row()->Text()->SetValue(wxString::FromUTF8(written));
  ASSERT_TRUE(PumpUntil([&] { return Written("telegram") == written; }));

  const PostTexts old{"https://blog.example/2026/12/старый.html", "Старая запись", "", ""};
  ASSERT_TRUE(Telegram().ShowInPublishing(ShippedService("telegram"), old));
  const std::string oldTemplate = TelegramPlainText(BuildTelegramPost(old).html).value();
  EXPECT_EQ(Telegram().Row()->Text()->GetValue().utf8_string(), oldTemplate);
  Telegram().Row()->Text()->SetValue("x");
  TelegramPost one;
  one.length = 1;
  EXPECT_EQ(Unwrapped(Telegram().Row()->Count()), TelegramCountText(one)) << "the edit arrived";
  EXPECT_EQ(window_->Round().Edited(), (PostRound::EditedTexts{{"telegram", written}}));

  // The fields' post again: its written text.
  window_->Publishing()->Hide();
  PumpFor(50);
  ClickInColumn(window_->ServiceButton("telegram"));
  ASSERT_TRUE(PumpUntil([&] {
    return PublishingShown() && Telegram().Row()->Text()->GetValue().utf8_string() == written;
  })) << Telegram().Row()->Text()->GetValue().utf8_string();
}

}  // namespace
}  // namespace quillbay::test
