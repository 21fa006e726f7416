#include "networks/telegram/telegram_publishing_ui.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "networks/telegram/telegram_network.h"
#include "networks/telegram/telegram_notices.h"
#include "networks/telegram/telegram_row_ui.h"
#include "publishing/network_notices.h"
#include "publishing/network_publishing.h"
#include "publishing/sending_record.h"
#include "widgets/event_loop_ui.h"
#include "widgets/guarded_ui.h"
#include "widgets/message_boxes_ui.h"

namespace quillbay {
namespace {

using Kind = TelegramError::Kind;

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The token or the channel has to be set right in "учётные записи".
bool OffersAccounts(Kind kind) {
  return kind == Kind::kWrongToken || kind == Kind::kNotConnected || kind == Kind::kNotAdmin ||
         kind == Kind::kChatNotFound || kind == Kind::kBadChannel;
}

TelegramPublishingServices WithApi(NetworkPartServices services) {
  TelegramPublishingServices withApi;
  static_cast<NetworkPartServices&>(withApi) = std::move(services);
  if (const auto given = withApi.apis.find(kTelegramServiceId);
      given != withApi.apis.end() && !given->second.empty())
    withApi.api = given->second;
  return withApi;
}

const TelegramNetwork kTelegram;

// What a failed send tells, what the history keeps of it, and whether the
// preview offers the accounts dialog.
struct Failure {
  std::string notice;
  std::string reason;
  bool accounts = false;
};

Failure FailureOf(const NetworkError& error, const std::string& channel) {
  try {
    if (error.Own()) std::rethrow_exception(error.Own());
    throw TelegramError(Kind::kNotConnected, error.what());
  } catch (const TelegramError& e) {
    return {TelegramNotice(e, channel) + ".", e.what(), OffersAccounts(e.kind())};
  } catch (const SecretStoreUnavailable& e) {
    return {KeyringNotice(e, "ключ бота Telegram не прочитан") + ".", e.what()};
  } catch (const std::exception& e) {
    // Whether it went out is not known.
    return {UnexpectedFailureNotice("Отправка в канал Telegram не завершена",
                                    TelegramLookAtChannel(channel) + ".", e),
            e.what()};
  }
}

}  // namespace

TelegramPublishing::TelegramPublishing(wxFrame* frame, NetworkPartServices services)
    : frame_(frame),
      services_(WithApi(std::move(services))),
      worker_(&PostToGuiThread),
      writing_(std::string(kTelegramServiceId), services_.editedText, services_.keepEditedText) {
  // A message that may be out is known at least for the run.
  if (!services_.history) {
    historyInMemory_ = PostHistory::OpenInMemory();
    services_.history = historyInMemory_.get();
  }
  if (services_.settingsFile) {
    channels_.emplace(*services_.settingsFile);
    TelegramChannelStore::Loaded loaded = channels_->Load();
    for (const std::string& note : loaded.notes) std::cerr << note << '\n';
    channel_ = loaded.channel;
  }
}

TelegramPublishing::~TelegramPublishing() { *alive_ = false; }

std::string TelegramPublishing::ChannelAddress() const {
  if (!channel_ || channel_->empty() || channel_->front() != '@') return {};
  return "https://t.me/" + channel_->substr(1);
}

// ---- the channel -----------------------------------------------------------------

void TelegramPublishing::ShowAccountsDialog() {
  ShowAccountPage(frame_, services_, *this, [this]() -> wxWindow* { return panel_; });
}

void TelegramPublishing::AddAccountPage(AccountsDialog& dialog) {
  TelegramAccountActions actions{
      Guarded([this](const std::string& token, const std::string& channel) {
        Connect(token, channel);
      }),
      Guarded([this] { Disconnect(); })};
  panel_ = new TelegramAccountPanel(dialog.PageParent(), actions);
  dialog.AddPage(panel_, "Telegram");
  if (channel_) panel_->ShowConnected(*channel_, "");
}

void TelegramPublishing::Connect(const std::string& botToken, const std::string& channel) {
  // Another channel replaces this one only after "отключить", which takes
  // its token out of the keyring.
  if (connecting_ || channel_ || !panel_) return;
  if (botToken.empty() || channel.empty()) {
    panel_->Tell("Введите ключ бота от BotFather и канал.");
    return;
  }
  if (!services_.secrets) {
    panel_->Tell("Ключ бота Telegram негде хранить: связка ключей недоступна.");
    return;
  }
  connecting_ = true;
  panel_->ShowConnecting();
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([this, alive, secrets, api = services_.api, botToken,
               channel](HttpExchanger& http) -> std::function<void()> {
    std::string notice;
    try {
      const TelegramChannel connected =
          ConnectTelegramChannel(http, *secrets, api, botToken, channel);
      return [this, alive, connected] {
        if (!alive.expired()) Guarded([&] { OnConnected(connected); })();
      };
    } catch (const TelegramError& e) {
      notice = TelegramNotice(e, CheckedChannel(channel).value_or(channel)) + ".";
    } catch (const SecretStoreUnavailable& e) {
      notice = KeyringNotice(e, "канал Telegram не подключён") + ".";
    } catch (const std::exception& e) {
      notice = UnexpectedFailureNotice("Канал Telegram не подключён",
                                       "Попробуйте подключить его ещё раз.", e);
    }
    return [this, alive, notice] {
      if (!alive.expired()) Guarded([&] { OnConnectFailed(notice); })();
    };
  });
}

void TelegramPublishing::OnConnected(const TelegramChannel& channel) {
  connecting_ = false;
  channel_ = channel.channel;
  if (channels_ && !channels_->Save(channel_))
    std::cerr << channels_->SettingsFile() << ": the channel could not be saved\n";
  if (panel_)
    panel_->ShowConnected(channel.channel, "«" + channel.title + "», бот @" + channel.botName);
  // The channel's posts in the history tick its button.
  if (services_.historyChanged) services_.historyChanged();
}

void TelegramPublishing::OnConnectFailed(const std::string& notice) {
  connecting_ = false;
  if (!panel_) return;
  panel_->ShowDisconnected();
  panel_->Tell(notice);
}

void TelegramPublishing::Disconnect() {
  if (!channel_ || sending_) return;
  const std::string channel = *channel_;
  channel_.reset();
  if (channels_ && !channels_->Save(std::nullopt))
    std::cerr << channels_->SettingsFile() << ": the channel could not be removed\n";
  if (panel_) {
    panel_->ShowDisconnected();
    panel_->Tell("Канал " + channel + " отключён, ключ бота удалён из связки ключей.");
  }
  if (row_) row_->Hide();
  if (services_.historyChanged) services_.historyChanged();
  if (!services_.secrets) return;
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  ForgetSecret(
      worker_, alive_, [secrets, channel] { DisconnectTelegramChannel(*secrets, channel); },
      "Ключ бота Telegram", "ключ остался в ней",
      [this](const std::string& notice) {
        if (panel_) panel_->Tell(notice);
      });
}

// ---- the preview and the message ------------------------------------------------------

std::string TelegramPublishing::UncertainNotice() const {
  return TelegramMayBeOutNotice(channel_.value_or(""), Interrupted()) + ".";
}

bool TelegramPublishing::Interrupted() const {
  return services_.history && channel_ &&
         TelegramPostInterrupted(*services_.history, texts_.url, *channel_);
}

bool TelegramPublishing::ShowInPublishing(const CatalogueService& service, const PostTexts& texts) {
  if (!channel_) return false;
  if (!row_) {
    PostRowActions actions{Guarded([this] { Publish(); }), Guarded([this] {
                             if (service_ && services_.openSharePage)
                               services_.openSharePage(*service_);
                           }),
                           Guarded([this] { ShowAccountsDialog(); })};
    actions.openLink = services_.openInView;
    writing_.Allow(actions, Guarded([this](const std::string& text) { OnTextWritten(text); }),
                   Guarded([this] { OnTextReverted(); }));
    row_ = MakeRow(frame_, services_, TelegramRowLook(), actions);
    lookButton_ = row_->AddButton("посмотреть канал", "LookAtChannel",
                                  "Канал в окне программы: есть ли там сообщение",
                                  Guarded([this] { LookAtChannel(); }));
    foundButton_ =
        row_->AddButton("оно в канале", "FoundInChannel",
                        "Сообщение уже в канале: отметить его опубликованным, не отправляя снова",
                        Guarded([this] { FoundInChannel(); }));
  }
  // While a message is under way the row stays with it: a second press
  // (or the next-service key) only brings it up.
  if (!sending_) {
    service_ = service;
    texts_ = texts;
    writing_.Load(texts_.url);
    MakePost();
    posted_ = false;
    RowContent content = TelegramRowContent(post_, *channel_);
    const auto written = writing_.Written();
    if (written) RowWriting::ShowWritten(content, *written, problems_);
    row_->ShowPost(content);
    writing_.Shown(content);
    // What the user wrote is shown as typed, without the message's marks.
    if (!written) ShowTelegramMarkup(*row_->Text(), post_);
    Tell(!content.fits                    ? content.tooLong
         : HistoryKept(services_.history) ? std::string()
                                          : std::string(kNoHistoryNotice));
    if (const auto posted = Published(texts.url)) {
      // A message of the address with a public link opens from its button;
      // one in a private channel comes here, and is not sent twice.
      posted_ = ShowPublishedInRow(*row_, posted);
      Tell("Уже опубликовано в канале " + *channel_ +
           (posted->link.empty() ? "." : ": " + posted->link));
    } else if (MayBeOut(texts.url)) {
      Tell(UncertainNotice(), true);
    }
  }
  row_->Show();
  return true;
}

bool TelegramPublishing::CanPublish() const {
  return !sending_ && !posted_ && channel_ && service_ && problems_.empty() && RowCanGo(row_);
}

void TelegramPublishing::MakePost() {
  const auto written = writing_.Written();
  const NetworkPost made = written ? kTelegram.MakeEditedPost(*service_, texts_, *written)
                                   : kTelegram.MakePost(*service_, texts_);
  post_ = dynamic_cast<const TelegramOwnPost&>(*made.own).post;
  problems_ = made.problems;
}

// Only counting: each key makes the message anew on the GUI thread.
void TelegramPublishing::OnTextWritten(const std::string& text) {
  if (!service_ || !row_) return;
  writing_.Write(text, TelegramPlainText(BuildTelegramPost(texts_).html).value_or(""));
  MakePost();
  writing_.ShowCount(*row_, TelegramCountText(post_), problems_,
                     [this](const std::string& notice) { Tell(notice); });
}

void TelegramPublishing::OnTextReverted() {
  if (!service_ || !row_) return;
  writing_.Revert();
  MakePost();
  row_->Text()->ChangeValue(wxString::FromUTF8(TelegramPlainText(post_.html).value_or(post_.html)));
  ShowTelegramMarkup(*row_->Text(), post_);
  writing_.ShowCount(*row_, TelegramCountText(post_), problems_,
                     [this](const std::string& notice) { Tell(notice); });
}

void TelegramPublishing::Tell(const std::string& text, bool uncertain, bool accounts) {
  if (!row_) return;
  // A private channel has no page to look at; it is looked at in Telegram.
  row_->ShowButton(lookButton_, uncertain && !ChannelAddress().empty());
  row_->ShowButton(foundButton_, uncertain);
  row_->Tell(text, accounts);
}

void TelegramPublishing::LookAtChannel() {
  const std::string address = ChannelAddress();
  if (!address.empty() && services_.openInView) services_.openInView(address);
}

void TelegramPublishing::FoundInChannel() {
  if (sending_ || posted_ || !channel_ || !row_ || !MayBeOut(texts_.url)) return;
  const auto found = services_.history->FindPost(texts_);
  const std::int64_t postId = found ? *found : services_.history->AddPost(texts_, Now());
  posted_ = true;
  Record(postId, {kTelegramServiceId, OutcomeState::kPosted, "found in the channel by the user",
                  Now(), "", ChannelAddress(), *channel_});
  row_->AllowPublishing(false);
  row_->ShowState(RowState::kPosted, ChannelAddress(), Now());
  Tell("Отмечено: сообщение опубликовано в канале " + *channel_ + ".");
  if (services_.historyChanged) services_.historyChanged();
}

void TelegramPublishing::Publish() {
  if (sending_ || posted_ || !channel_ || !row_ || !service_) return;
  if (!post_.Fits()) {
    Tell(TelegramNotice(TelegramError(Kind::kTooLong, ""), *channel_) + ".");
    return;
  }
  if (!problems_.empty()) {
    Tell(problems_.front());
    return;
  }
  const NetworkAccount account{services_.api, *channel_};
  const SendingPlan plan = PlanSending(services_.history, kTelegram, account, texts_.url, Now());
  // Telegram cannot tell whether a message whose answer was lost arrived,
  // and has no key to send it under again: only the user, who can look at
  // the channel, can say it is not there.
  if (plan.askFirst && !texts_.url.empty()) {
    const std::string where = ChannelAddress().empty() ? *channel_ : ChannelAddress();
    const std::string previous =
        plan.interrupted
            ? "Прошлая отправка этого сообщения прервалась (программа была закрыта или "
              "остановлена, не дождавшись ответа Telegram)"
            : "Ответ Telegram на прошлую отправку этого сообщения потерялся";
    if (!ShowOfferBox(previous + ": оно могло уже появиться в канале " + where +
                          ". Если в канале его нет, отправьте ещё раз; если оно там есть, "
                          "повторная отправка даст второе такое же сообщение.",
                      "отправить ещё раз")) {
      Tell(UncertainNotice(), true);
      return;
    }
  }
  // Kept before the request: a program that ends before the answer leaves
  // the message "sending", which is as uncertain as a lost answer.
  const auto written =
      WriteDownSendingTo(services_.history, kTelegram, account, texts_, plan.key, Now());
  if (!written) {
    Tell(kHistoryNotWrittenNotice);
    return;
  }
  const std::int64_t postId = *written;
  sending_ = true;
  row_->AllowPublishing(false);
  row_->ShowState(RowState::kSending);
  Tell("Отправляю в канал " + *channel_ + "…");

  const NetworkPost post = TelegramNetwork::AsNetworkPost(post_, texts_);
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([this, alive, secrets, account, post, key = plan.key,
               postId](HttpExchanger& http) -> std::function<void()> {
    const SendResult sent = SendPost(http, secrets.get(), kTelegram, account, post, key);
    const Failure failure = sent.published ? Failure{} : FailureOf(*sent.error, account.name);
    return [this, alive, account, postId, key, sent, failure] {
      if (alive.expired()) return;
      Guarded([&] {
        const OutcomeState state = RecordSent(services_.history, kTelegram, account, postId, key,
                                              sent, failure.reason, Now());
        if (sent.published) {
          TelegramPublishResult result;
          result.messageId = std::strtoll(sent.published->recordKey.c_str(), nullptr, 10);
          result.link = sent.published->link;
          OnPublished(postId, result);
        } else {
          OnPublishFailed(postId, failure.notice, failure.reason, state == OutcomeState::kUncertain,
                          failure.accounts);
        }
      })();
    };
  });
}

// The outcome is written by then.
void TelegramPublishing::OnPublished(std::int64_t, const TelegramPublishResult& result) {
  sending_ = false;
  posted_ = true;
  if (row_) {
    row_->AllowPublishing(false);
    row_->ShowState(RowState::kPosted, result.link, Now());
    Tell("Опубликовано в канале " + channel_.value_or("") +
         (result.link.empty() ? "." : ": " + result.link));
  }
  if (services_.historyChanged) services_.historyChanged();
}

void TelegramPublishing::OnPublishFailed(std::int64_t, const std::string& notice,
                                         const std::string&, bool uncertain, bool accounts) {
  sending_ = false;
  if (row_) {
    row_->AllowPublishing(true);
    row_->ShowState(RowState::kFailed);
    // Only this run knows that the message may be out.
    Tell(!uncertain || HistoryKept(services_.history) ? notice : notice + " " + kNoHistoryNotice,
         uncertain, accounts);
  }
  if (services_.historyChanged) services_.historyChanged();
}

void TelegramPublishing::Record(std::int64_t postId, const ServiceOutcome& outcome) {
  if (!services_.history) return;
  try {
    services_.history->Record(postId, outcome);
  } catch (const std::exception& e) {
    std::cerr << services_.history->Path() << ": " << e.what() << '\n';
  }
}

std::optional<ServiceOutcome> TelegramPublishing::Published(std::string_view url) const {
  if (!services_.history || !channel_ || url.empty()) return std::nullopt;
  const auto latest = services_.history->LatestForAddress(url);
  const auto it = latest.find(kTelegramServiceId);
  if (it == latest.end() || it->second.state != OutcomeState::kPosted ||
      it->second.account != *channel_)
    return std::nullopt;
  return it->second;
}

bool TelegramPublishing::MayBeOut(std::string_view url) const {
  return services_.history && channel_ && !url.empty() &&
         TelegramPostMayBeOut(*services_.history, url, *channel_);
}

}  // namespace quillbay
