// Posting to a Telegram channel in the real window against the tests' own
// strict Bot API server (tests/fixtures/telegram_server.py) on 127.0.0.1,
// with the keyring of the test's own D-Bus session: the channel connected in
// "учётные записи" (and a bot that may not post said plainly), the row's
// text and count, the exact HTML sent once, a text over 4096 stopped before
// any request, a lost answer kept "uncertain" and never sent again without
// the user's word, the tick "опубликовано" with its link after the window is
// made anew.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listbook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "common/russian_counts.h"
#include "network/network_support.h"
#include "networks/telegram/telegram_account_panel_ui.h"
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_post.h"
#include "networks/telegram/telegram_publishing_ui.h"
#include "networks/telegram/telegram_row_ui.h"
#include "posting/accounts_dialog_ui.h"
#include "posting/post_row_ui.h"
#include "publishing/post_history.h"
#include "support/failing_secret_store.h"
#include "support/history_lock.h"
#include "support/main_window_fixture.h"
#include "widgets/accessible_description_ui.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

using nlohmann::json;

constexpr const char* kToken = "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789ab";
constexpr const char* kChannel = "@quillbay_news";

const char* ShotsFolder() { return std::getenv("QB_TELEGRAM_SCREENSHOTS"); }

// A line's text as it was set, before wrapping put line breaks in.
std::string Unwrapped(wxStaticText* line) {
  std::string text = line->GetLabelText().utf8_string();
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

class TelegramWindowTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    telegramApi_ = server_.BaseUrl();
    secrets_ = keyring_;
  }

  void TearDown() override {
    MainWindowFixture::TearDown();
    for (const char* channel :
         {"@quillbay_news", "@quillbay_other", "-1001000000003", "@quillbay_hidden"})
      keyring_->Remove(kTelegramServiceId, channel);
  }

  void StartWindow() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
  }

  // The channel connected before the window starts, as a start after
  // connecting finds it.
  void Connected(const std::string& channel = kChannel) {
    CurlExchanger http;
    ConnectTelegramChannel(http, *keyring_, server_.BaseUrl(), kToken, channel);
    ASSERT_TRUE(telegramChannels_->Save(channel));
  }

  void ShowOnlyTelegram() {
    for (const LineupEntry& entry : window_->Lineup().All())
      if (entry.id != "telegram") window_->SetServiceShown(entry.id, false);
  }

  // "учётные записи" at its Telegram page, as the row's button and the
  // menu's item open it.
  TelegramAccountPanel* OpenAccounts() {
    Publishing().ShowAccountsDialog();
    TelegramAccountPanel* panel = Publishing().AccountPanel();
    EXPECT_TRUE(panel);
    EXPECT_EQ(wxGetTopLevelParent(panel), window_->AccountsWindow()) << "the window's one dialog";
    EXPECT_EQ(window_->AccountsWindow()->Pages()->GetCurrentPage(), panel) << "at its page";
    EXPECT_TRUE(PumpUntil([&] { return panel->IsShownOnScreen(); }));
    return panel;
  }

  // Typed into the Telegram part and "подключить" pressed; what it said
  // once the check was done.
  std::string ConnectInDialog(const std::string& token, const std::string& channel) {
    TelegramAccountPanel* panel = OpenAccounts();
    panel->TokenField()->SetValue(wxString::FromUTF8(token));
    panel->ChannelField()->SetValue(wxString::FromUTF8(channel));
    const std::string before = panel->StatusText();
    Click(panel->ConnectButton());
    EXPECT_TRUE(Publishing().ConnectingNow() || panel->StatusText() != before)
        << "the press arrived";
    EXPECT_TRUE(PumpUntil([&] { return !Publishing().ConnectingNow(); }, 30000));
    return panel->StatusText();
  }

  std::string SettingsText() const {
    std::ifstream in(store_->SettingsFile());
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  TelegramPublishing& Publishing() const { return window_->Network<TelegramPublishing>(); }
  PostRow* Row() const { return Publishing().Row(); }
  FlatButton* Button() const { return window_->ServiceButton("telegram"); }
  bool RowShown() const { return Row() && Row()->IsShown() && PublishingShown(); }
  std::string Shown() const { return Row()->Text()->GetValue().utf8_string(); }
  std::string Notice() const { return Row()->NoticeText(); }
  std::string Tooltip() const { return Button()->GetToolTipText().utf8_string(); }

  void OpenPreview(const PostTexts& texts) {
    SetTexts(texts.url, texts.title, texts.description, texts.tags);
    ClickInColumn(Button());
    ASSERT_TRUE(PumpUntil([&] { return RowShown(); }));
  }

  // "опубликовать отмеченные" pressed; the notice once the answer came.
  std::string PublishAndWait() {
    const std::string before = Notice();
    PressPublishTicked();
    EXPECT_TRUE(Publishing().Sending() || Notice() != before) << "the press arrived";
    EXPECT_TRUE(PumpUntil([&] { return !Publishing().Sending(); }, 30000));
    return Notice();
  }

  json Messages() const { return ControlJson(server_, "/_control/messages"); }
  int Requests(const std::string& method) const {
    return ControlJson(server_, "/_control/requests").value(method, 0);
  }

  std::optional<ServiceOutcome> Latest(const std::string& url) const {
    std::string setAside;
    const auto history = PostHistory::Open(historyFile_, &setAside);
    if (!history) return std::nullopt;
    const auto latest = history->LatestForAddress(url);
    const auto it = latest.find(kTelegramServiceId);
    if (it == latest.end()) return std::nullopt;
    return it->second;
  }

  FixtureServer server_{"telegram_server.py", {kToken}};
  std::shared_ptr<KeyringSecretStore> keyring_ = std::make_shared<KeyringSecretStore>();
};

TEST_F(TelegramWindowTest, AChannelIsConnectedInTheDialogAndABotThatMayNotPostIsSaidPlainly) {
  StartWindow();
  ShowOnlyTelegram();
  // No channel yet: the share page, as before.
  const PostTexts texts{"https://blog.example/a", "Заголовок", "", ""};
  SetTexts(texts.url, texts.title, texts.description, texts.tags);
  ClickInColumn(Button());
  ASSERT_TRUE(PumpUntil([&] {
    return window_->Browser().CurrentUri().rfind("https://t.me/share/url?url=", 0) == 0;
  }));
  EXPECT_EQ(Row(), nullptr);

  struct Case {
    std::string token, channel;
    std::string said;  // the start of what the dialog says
    bool connected;
  };
  const Case cases[] = {
      {kToken, "@quillbay_other",
       "Бот не может публиковать в канале @quillbay_other: Telegram ответил «status: member». "
       "Сделайте бота администратором канала с правом публиковать сообщения.",
       false},
      {kToken, "@quillbay_hidden",
       "Telegram не дал проверить права бота в канале @quillbay_hidden: Telegram ответил «Bad "
       "Request: member list is inaccessible». Ничего не отправлено. Сделайте бота "
       "администратором канала с правом публиковать сообщения и нажмите «подключить» ещё раз.",
       false},
      {"123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789zz", "@quillbay_news",
       "Telegram не принял ключ бота. Скопируйте ключ заново из сообщения BotFather.", false},
      {kToken, "@nobody_here", "Telegram не нашёл канал @nobody_here (Bad Request: chat not found)",
       false},
      {kToken, "t.me/quillbay_news",
       "Подключён канал @quillbay_news: «Новости & заметки», бот @quillbay_test_bot.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    const std::string said = ConnectInDialog(c.token, c.channel);
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
    EXPECT_EQ(Publishing().Connected(), c.connected);
    EXPECT_EQ(telegramChannels_->Load().channel.has_value(), c.connected);
    EXPECT_EQ(Publishing().AccountPanel()->DisconnectButton()->IsEnabled(), c.connected);
  }
  // The channel in the settings, the token in the keyring only.
  EXPECT_EQ(telegramChannels_->Load().channel, kChannel);
  EXPECT_NE(SettingsText().find("TelegramChannel=@quillbay_news"), std::string::npos);
  const auto kept = keyring_->Lookup(kTelegramServiceId, kChannel);
  ASSERT_TRUE(kept);
  EXPECT_EQ(json::parse(*kept).value("bot_token", ""), kToken);
  EXPECT_FALSE(keyring_->Lookup(kTelegramServiceId, "@quillbay_other"));
  EXPECT_TRUE(FilesHolding(kToken).empty());
  EXPECT_TRUE(Publishing().AccountPanel()->TokenField()->GetValue().empty());

  // Connected: the button opens the row.
  wxGetTopLevelParent(Publishing().AccountPanel())->Hide();
  ClickInColumn(Button());
  ASSERT_TRUE(PumpUntil([&] { return RowShown(); }));
  EXPECT_EQ(Shown(), "Заголовок\n\nhttps://blog.example/a");

  // A bot that lost its rights later: Telegram's own words when posting,
  // with "учётные записи" offered.
  keyring_->Store(kTelegramServiceId, "@quillbay_other", "test",
                  json{{"bot_token", kToken}}.dump());
  window_->Publishing()->Hide();
  ASSERT_TRUE(telegramChannels_->Save(std::string("@quillbay_other")));
  window_->Destroy();
  window_ = nullptr;
  PumpFor(100);
  StartWindow();
  ShowOnlyTelegram();
  OpenPreview(texts);
  EXPECT_EQ(PublishAndWait(),
            "Бот не может публиковать в канале @quillbay_other: Telegram ответил «Bad Request: "
            "need administrator rights in the channel chat». Сделайте бота администратором канала "
            "с правом публиковать сообщения.");
  EXPECT_TRUE(Row()->AccountsButton()->IsShown());
  EXPECT_TRUE(Publishing().CanPublish());
  EXPECT_EQ(Latest(texts.url)->state, OutcomeState::kFailed);
  EXPECT_TRUE(Messages().empty());
  // Its tick is the share page's of before ("открыто"), not a post's.
  EXPECT_EQ(Tooltip().find("опубликовано"), std::string::npos) << Tooltip();

  // "отключить": the token leaves the keyring, the channel the settings.
  OpenAccounts();
  Click(Publishing().AccountPanel()->DisconnectButton());
  ASSERT_TRUE(PumpUntil([&] { return !keyring_->Lookup(kTelegramServiceId, "@quillbay_other"); }));
  EXPECT_FALSE(Publishing().Connected());
  EXPECT_EQ(SettingsText().find("TelegramChannel"), std::string::npos);
}

TEST_F(TelegramWindowTest, TheRowShowsTheMessageItGoesOnceAsExactHtmlAndItsTickOutlivesARestart) {
  Connected();
  StartWindow();
  ASSERT_TRUE(Publishing().Connected());
  ShowOnlyTelegram();
  const PostTexts texts{"https://blog.example/a?x=1&y=2#часть", "Теги <b> & \"кавычки\" 'и' ещё",
                        "Описание: <i>не</i> разметка & не ссылка", "мой блог, кот"};
  OpenPreview(texts);
  // As the channel will show it: the markup's text, not the markup.
  const std::string plain =
      "Теги <b> & \"кавычки\" 'и' ещё\n\nОписание: <i>не</i> разметка & не ссылка\n\n"
      "https://blog.example/a?x=1&y=2#часть\n\n#мойблог #кот";
  EXPECT_EQ(Shown(), plain);
  const TelegramPost post = BuildTelegramPost(texts);
  EXPECT_EQ(post.length, wxString::FromUTF8(plain).length());
  EXPECT_EQ(Unwrapped(Row()->Count()), TelegramCountText(post));
  const double left = 4096.0 - static_cast<double>(post.length);
  EXPECT_EQ(
      TelegramCountText(post).rfind(
          std::string(FormFor(left, kLeftVerb)) + " " + Counted(left, kSignWord) + " из 4096", 0),
      0u);
  // The link preview Telegram draws under the message.
  EXPECT_EQ(Row()->Card()->Content().layout, CardLayout::kQuoteBar);
  EXPECT_EQ(Row()->Card()->Content().address, texts.url);
  EXPECT_EQ(Row()->Card()->Content().title, texts.title);
  EXPECT_NE(AccessibleDescription(Row()->Card())
                .find("Предпросмотр ссылки: " + texts.url +
                      " (с крупной картинкой, если страница её даёт)."),
            std::string::npos)
      << AccessibleDescription(Row()->Card());
  EXPECT_TRUE(Publishing().CanPublish());
  EXPECT_EQ(Requests("sendMessage"), 0) << "nothing is sent before the press";
  if (const char* dir = ShotsFolder()) SaveShot(Row(), std::string(dir) + "/telegram-preview.png");

  const std::string notice = PublishAndWait();
  EXPECT_EQ(notice, "Опубликовано в канале @quillbay_news: https://t.me/quillbay_news/1");
  EXPECT_FALSE(Publishing().CanPublish());
  // A second press after it went sends nothing.
  PressPublishTicked();
  Publishing().Publish();
  const json sent = Messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["text"],
            "<b>Теги &lt;b&gt; &amp; &quot;кавычки&quot; &#39;и&#39; ещё</b>\n\n"
            "Описание: &lt;i&gt;не&lt;/i&gt; разметка &amp; не ссылка\n\n"
            "<a href=\"https://blog.example/a?x=1&amp;y=2#часть\">"
            "https://blog.example/a?x=1&amp;y=2#часть</a>\n\n#мойблог #кот");
  EXPECT_EQ(sent[0]["plain"], plain);
  EXPECT_EQ(sent[0]["parse_mode"], "HTML");
  EXPECT_EQ(sent[0]["link_preview_options"],
            (json{{"url", texts.url}, {"prefer_large_media", true}}));
  EXPECT_EQ(Requests("sendMessage"), 1);

  // The tick, its time and its link; kept with the channel in the history.
  const std::string link = "https://t.me/quillbay_news/1";
  EXPECT_TRUE(Button()->IsTicked());
  EXPECT_NE(Tooltip().find("\nопубликовано "), std::string::npos) << Tooltip();
  EXPECT_NE(Tooltip().find("\n" + link), std::string::npos) << Tooltip();
  const auto latest = Latest(texts.url);
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->state, OutcomeState::kPosted);
  EXPECT_EQ(latest->account, kChannel);
  EXPECT_EQ(latest->link, link);

  // The window made anew, as after a restart: the history gives the tick.
  window_->Publishing()->Hide();
  window_->Destroy();
  window_ = nullptr;
  PumpFor(100);
  StartWindow();
  ASSERT_EQ(window_->Controls().urlField->GetValue().utf8_string(), texts.url);
  ASSERT_TRUE(Publishing().Connected());
  EXPECT_TRUE(Button()->IsTicked());
  const std::string tooltip = Tooltip();
  // "опубликовано dd.mm.yyyy HH:MM", then the link.
  const auto at = tooltip.find("\nопубликовано ");
  ASSERT_NE(at, std::string::npos) << tooltip;
  const std::string when = tooltip.substr(at + std::string("\nопубликовано ").size(), 16);
  EXPECT_TRUE(when.size() == 16 && when[2] == '.' && when[5] == '.' && when[10] == ' ' &&
              when[13] == ':')
      << when;
  EXPECT_NE(tooltip.find(when + "\n" + link), std::string::npos) << tooltip;
  if (const char* dir = ShotsFolder()) {
    // The button with its tooltip up, as the pointer over it shows it.
    ShowOnlyTelegram();
    window_->Controls().serviceColumn->Scroll(0, 0);
    window_->Refresh();
    window_->Update();
    PumpFor(300);
    const wxRect r = Button()->GetScreenRect();
    wxUIActionSimulator().MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    PumpFor(2000);
    SaveShot(window_, std::string(dir) + "/telegram-posted-tick.png", 500);
  }
  // Its button opens the message; nothing is sent.
  ClickInColumn(Button());
  ASSERT_TRUE(PumpUntil([&] { return window_->Browser().CurrentUri() == link; }));
  EXPECT_EQ(Row(), nullptr);
  EXPECT_EQ(Requests("sendMessage"), 1);
}

TEST_F(TelegramWindowTest, AMessageOver4096CharactersIsStoppedInItsRowAndNothingIsSent) {
  Connected();
  StartWindow();
  ShowOnlyTelegram();
  const std::string url = "https://a.example/x";
  // The title is never cut: title, a blank line and the address make the
  // length.
  struct Case {
    std::size_t length;
    bool goes;
  };
  for (const Case c : {Case{4097, false}, Case{4096, true}}) {
    SCOPED_TRACE(c.length);
    const std::string title(c.length - 2 - url.size(), 'z');
    OpenPreview({url, title, "", ""});
    // The row has the message before it decides.
    EXPECT_EQ(Shown(), title + "\n\n" + url);
    EXPECT_EQ(wxString::FromUTF8(Shown()).length(), c.length);
    const std::string count = Unwrapped(Row()->Count());
    EXPECT_EQ(Publishing().CanPublish(), c.goes);
    if (!c.goes) {
      EXPECT_EQ(count.rfind("Лишних знаков: 1, можно 4096 (", 0), 0u) << count;
      EXPECT_EQ(Notice(),
                "Текст длиннее 4096 знаков, которые допускает Telegram: сократите заголовок.");
      // Neither the disabled button nor a call past it sends anything.
      PressPublishTicked();
      Publishing().Publish();
      EXPECT_EQ(Notice(),
                "Сообщение длиннее 4096 знаков, которые допускает Telegram. Сократите заголовок.");
      EXPECT_FALSE(Publishing().Sending());
      EXPECT_EQ(Requests("sendMessage"), 0);
      EXPECT_FALSE(Latest(url)) << "nothing is recorded";
    } else {
      EXPECT_EQ(count.rfind("Осталось 0 знаков из 4096", 0), 0u) << count;
      // The server, strict about the bound, takes it: the count is Telegram's.
      EXPECT_EQ(PublishAndWait().rfind("Опубликовано", 0), 0u) << Notice();
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0]["plain"], title + "\n\n" + url);
    }
    window_->Publishing()->Hide();
  }
  EXPECT_EQ(Requests("sendMessage"), 1);
}

TEST_F(TelegramWindowTest, ALostAnswerIsSentOnceKeptUncertainAndGoesAgainOnlyWhenTheUserSaysSo) {
  Connected();
  StartWindow();
  ShowOnlyTelegram();
  const PostTexts texts{"https://blog.example/lost", "Потерянный ответ", "Описание", ""};
  OpenPreview(texts);
  server_.Control("/_control/drop-next");
  const std::string notice = PublishAndWait();
  EXPECT_EQ(notice,
            "Ответ Telegram потерялся: сообщение могло уже появиться в канале. Посмотрите канал "
            "(https://t.me/quillbay_news), прежде чем отправлять снова.");
  EXPECT_TRUE(Publishing().LookButton()->IsShown());
  EXPECT_TRUE(Publishing().CanPublish());
  EXPECT_EQ(Requests("sendMessage"), 1);
  EXPECT_EQ(Messages().size(), 1u) << "the server made it";
  ASSERT_TRUE(Latest(texts.url));
  EXPECT_EQ(Latest(texts.url)->state, OutcomeState::kUncertain);
  EXPECT_FALSE(Button()->IsTicked());

  // "посмотреть канал": the channel in the view.
  Click(Publishing().LookButton());
  ASSERT_TRUE(PumpUntil([&] {
    return window_->Browser().CurrentUri() == "https://t.me/quillbay_news";
  })) << window_->Browser().CurrentUri();

  // A press again asks first; closing the question sends nothing.
  boxes_.clear();
  PressPublishTicked();
  ASSERT_EQ(boxes_.size(), 1u) << "the press arrived";
  EXPECT_EQ(boxes_[0].kind, BoxKind::kOffer);
  EXPECT_NE(boxes_[0].text.find("могло уже появиться в канале https://t.me/quillbay_news"),
            std::string::npos)
      << boxes_[0].text;
  EXPECT_FALSE(Publishing().Sending());
  EXPECT_EQ(Notice(), notice);
  EXPECT_EQ(Requests("sendMessage"), 1);

  // After a restart the row still says so, and still asks.
  window_->Publishing()->Hide();
  window_->Destroy();
  window_ = nullptr;
  PumpFor(100);
  StartWindow();
  ShowOnlyTelegram();
  ClickInColumn(Button());
  ASSERT_TRUE(PumpUntil([&] { return RowShown(); }));
  EXPECT_EQ(Notice(), notice);
  EXPECT_TRUE(Publishing().LookButton()->IsShown());
  boxes_.clear();
  PressPublishTicked();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(Requests("sendMessage"), 1);

  // The user looked, found nothing, and says to send it again: once.
  SetOfferAnswer(true);
  EXPECT_EQ(PublishAndWait(), "Опубликовано в канале @quillbay_news: https://t.me/quillbay_news/2");
  EXPECT_EQ(Requests("sendMessage"), 2);
  EXPECT_EQ(Latest(texts.url)->state, OutcomeState::kPosted);
  EXPECT_TRUE(Button()->IsTicked());

  // Another lost answer, and the user finds the message in the channel:
  // "оно в канале" ticks it under the channel's address, sending nothing.
  SetOfferAnswer(false);
  window_->Publishing()->Hide();
  const PostTexts other{"https://blog.example/found", "Нашёлся в канале", "", ""};
  OpenPreview(other);
  server_.Control("/_control/drop-next");
  EXPECT_EQ(PublishAndWait(), notice);
  EXPECT_FALSE(Button()->IsTicked());
  Click(Publishing().FoundButton());
  ASSERT_TRUE(PumpUntil([&] { return Button()->IsTicked(); })) << Notice();
  EXPECT_EQ(Notice(), "Отмечено: сообщение опубликовано в канале @quillbay_news.");
  EXPECT_FALSE(Publishing().CanPublish());
  EXPECT_NE(Tooltip().find("\nhttps://t.me/quillbay_news"), std::string::npos) << Tooltip();
  EXPECT_EQ(Latest(other.url)->state, OutcomeState::kPosted);
  EXPECT_EQ(Requests("sendMessage"), 3);
  EXPECT_EQ(Messages().size(), 3u);
}

TEST_F(TelegramWindowTest, AMessageLeftSendingByAnEndedProgramIsSaidToBeInterruptedNotLost) {
  // The program was stopped after the message went and before its answer
  // came: the history has it "sending", and the channel may have it.
  Connected();
  const PostTexts texts{"https://blog.example/stopped", "Прерванная отправка", "", ""};
  {
    std::string setAside;
    auto history = PostHistory::Open(historyFile_, &setAside);
    ASSERT_TRUE(history);
    const auto id = history->AddPost(texts, 1700000000);
    history->Record(id,
                    {kTelegramServiceId, OutcomeState::kSending, "", 1700000000, "", "", kChannel});
  }
  StartWindow();
  ShowOnlyTelegram();
  OpenPreview(texts);
  EXPECT_EQ(Notice(),
            "Прошлая отправка этого сообщения прервалась: программа была закрыта или остановлена, "
            "не дождавшись ответа Telegram, а сообщение могло уже появиться в канале. Посмотрите "
            "канал (https://t.me/quillbay_news), прежде чем отправлять снова.");
  EXPECT_TRUE(Publishing().LookButton()->IsShown());

  // A press asks first, in the same words; closing the question sends
  // nothing.
  boxes_.clear();
  PressPublishTicked();
  ASSERT_EQ(boxes_.size(), 1u) << "the press arrived";
  EXPECT_EQ(boxes_[0].kind, BoxKind::kOffer);
  EXPECT_EQ(boxes_[0].text.rfind("Прошлая отправка этого сообщения прервалась (программа была "
                                 "закрыта или остановлена, не дождавшись ответа Telegram): оно "
                                 "могло уже появиться в канале https://t.me/quillbay_news.",
                                 0),
            0u)
      << boxes_[0].text;
  EXPECT_EQ(boxes_[0].text.find("потерял"), std::string::npos) << boxes_[0].text;
  EXPECT_FALSE(Publishing().Sending());
  EXPECT_EQ(Requests("sendMessage"), 0);
}

TEST_F(TelegramWindowTest,
       AFailureTheProgramDidNotForeseeIsToldInRussianAndItsDetailGoesToStandardError) {
  auto failingStore = std::make_shared<FailingSecretStore>();
  FailingSecretStore& failing = *failingStore;
  secrets_ = failingStore;
  ASSERT_TRUE(telegramChannels_->Save(std::string(kChannel)));
  StartWindow();
  ShowOnlyTelegram();
  OpenPreview({"https://blog.example/boom", "Заголовок", "", ""});

  testing::internal::CaptureStderr();
  const std::string sent = PublishAndWait();
  // "отключить", then "подключить" again: the keyring fails each time.
  TelegramAccountPanel* panel = OpenAccounts();
  Click(panel->DisconnectButton());
  ASSERT_TRUE(PumpUntil([&] {
    return panel->StatusText().find("не удалён из связки ключей") != std::string::npos;
  })) << panel->StatusText();
  const std::string forgotten = panel->StatusText();
  const std::string connected = ConnectInDialog(kToken, kChannel);
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(failing.Calls(), 3);
  EXPECT_EQ(Requests("getChatMember"), 1) << "the channel was checked before the keyring failed";
  EXPECT_EQ(sent,
            "Отправка в канал Telegram не завершена из-за непредвиденной ошибки программы. "
            "Сообщение могло уже появиться в канале. Посмотрите канал "
            "(https://t.me/quillbay_news), прежде чем отправлять снова.");
  EXPECT_EQ(forgotten,
            "Ключ бота Telegram не удалён из связки ключей из-за непредвиденной ошибки "
            "программы. Удалите его в программе связки ключей рабочего стола (например, «Пароли и "
            "ключи»).");
  EXPECT_EQ(connected,
            "Канал Telegram не подключён из-за непредвиденной ошибки программы. Попробуйте "
            "подключить его ещё раз.");
  // Each detail, for a developer, on standard error only.
  EXPECT_EQ(FailuresTold(errors), 3u) << errors;
}

TEST_F(TelegramWindowTest, AMessageWhoseSendingCannotBeWrittenDownIsNotSent) {
  // One post the history knows already (its share page was opened), one new.
  const PostTexts known{"https://blog.example/known", "Уже в истории", "Описание", ""};
  const PostTexts fresh{"https://blog.example/fresh", "Новый пост", "Описание", ""};
  {
    auto history = PostHistory::Open(historyFile_, nullptr);
    ASSERT_TRUE(history);
    history->Record(history->AddPost(known, 1), {"vk", OutcomeState::kOpened, "", 1, "", ""});
  }
  Connected();
  StartWindow();
  ShowOnlyTelegram();
  for (const PostTexts& texts : {known, fresh}) {
    SCOPED_TRACE(texts.url);
    OpenPreview(texts);
    // Another program writes in the history meanwhile and keeps it.
    HistoryLock lock(historyFile_);
    ASSERT_TRUE(lock.Held());
    const std::string before = Notice();
    PressPublishTicked();
    EXPECT_TRUE(PumpUntil([&] { return Notice() != before && !Publishing().Sending(); }, 30000))
        << "the press arrived";
    EXPECT_EQ(Notice(),
              "История не записывается: пост не отправлен, чтобы не отправить его "
              "дважды.");
    EXPECT_TRUE(Publishing().CanPublish());
    lock.Release();
    EXPECT_EQ(Latest(texts.url).has_value(), false) << "nothing is under way";
    window_->Publishing()->Hide();
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
  EXPECT_EQ(Requests("sendMessage"), 0);
  EXPECT_EQ(Messages().size(), 0u);

  // With the history free again the message goes, once.
  OpenPreview(fresh);
  EXPECT_EQ(PublishAndWait(), "Опубликовано в канале @quillbay_news: https://t.me/quillbay_news/1");
  EXPECT_EQ(Requests("sendMessage"), 1);
}

TEST_F(TelegramWindowTest, WithoutAHistoryALostAnswerIsAskedAboutNotSentAgain) {
  // The data folder cannot be made: its place is taken by a file.
  const std::string blocked = MakeTempDir("data-blocked") + "/Quillbay";
  std::ofstream(blocked) << "a file, not a folder";
  historyFile_ = blocked + "/history.sqlite";
  Connected();
  StartWindow();
  ShowOnlyTelegram();
  const PostTexts texts{"https://blog.example/nohistory", "Без истории", "Описание", ""};
  OpenPreview(texts);
  const std::string noHistory =
      "История публикаций не ведётся: после перезапуска программа не узнает, что уже отправлено.";
  EXPECT_EQ(Notice(), noHistory);

  server_.Control("/_control/drop-next");
  EXPECT_EQ(PublishAndWait(),
            "Ответ Telegram потерялся: сообщение могло уже появиться в канале. Посмотрите канал "
            "(https://t.me/quillbay_news), прежде чем отправлять снова. " +
                noHistory);
  EXPECT_TRUE(Publishing().FoundButton()->IsShown());
  EXPECT_EQ(Messages().size(), 1u) << "the server made it";

  // The press again asks first; closing the question sends nothing.
  boxes_.clear();
  PressPublishTicked();
  ASSERT_EQ(boxes_.size(), 1u) << "the press arrived";
  EXPECT_EQ(boxes_[0].kind, BoxKind::kOffer);
  EXPECT_FALSE(Publishing().Sending());
  EXPECT_EQ(Requests("sendMessage"), 1);

  // "оно в канале" marks it for the run.
  Click(Publishing().FoundButton());
  ASSERT_TRUE(PumpUntil([&] { return Button()->IsTicked(); })) << Notice();
  EXPECT_EQ(Requests("sendMessage"), 1);
  EXPECT_EQ(Messages().size(), 1u);
}

}  // namespace
}  // namespace quillbay::test
