#include "networks/bluesky/bluesky_publishing_ui.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <chrono>
#include <iostream>
#include <utility>

#include "look/window_style_ui.h"
#include "networks/bluesky/bluesky_account.h"
#include "networks/bluesky/bluesky_account_panel_ui.h"
#include "networks/bluesky/bluesky_account_store.h"
#include "networks/bluesky/bluesky_network.h"
#include "networks/bluesky/bluesky_notices.h"
#include "networks/bluesky/bluesky_row_ui.h"
#include "networks/bluesky/bluesky_thread.h"
#include "posting/accounts_dialog_ui.h"
#include "posting/post_card_ui.h"
#include "publishing/network_notices.h"
#include "publishing/network_publishing.h"
#include "publishing/scheduled_posts.h"
#include "publishing/sending_record.h"
#include "services/share_texts.h"
#include "widgets/event_loop_ui.h"
#include "widgets/guarded_ui.h"
#include "widgets/message_boxes_ui.h"

namespace quillbay {
namespace {

using Kind = BlueskyError::Kind;

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The notice with the server's own words where it gave a reason.
std::string NoticeWithReason(const BlueskyError& error, const std::string& said) {
  std::string notice = said + ".";
  if (error.kind() == Kind::kWrongPassword || error.kind() == Kind::kPasswordRevoked ||
      error.kind() == Kind::kRejected)
    notice += " Ответ сервера: " + std::string(error.what()) + ".";
  return notice;
}

bool OffersAccounts(Kind kind) {
  return kind == Kind::kWrongPassword || kind == Kind::kPasswordRevoked ||
         kind == Kind::kNotConnected || kind == Kind::kSessionEnded;
}

const BlueskyNetwork kBluesky;

}  // namespace

std::pair<std::string, bool> BlueskyFailureNotice(const NetworkError& error) {
  try {
    if (error.Own()) std::rethrow_exception(error.Own());
    throw BlueskyError(Kind::kNotConnected, error.what());
  } catch (const BlueskyError& e) {
    return {NoticeWithReason(e, BlueskyNotice(e)), OffersAccounts(e.kind())};
  } catch (const SecretStoreUnavailable& e) {
    return {KeyringNotice(e) + ".", false};
  } catch (const std::exception& e) {
    return {UnexpectedFailureNotice("Публикация в Bluesky не завершена",
                                    "Нажмите «повторить»: второй раз пост не появится.", e),
            false};
  }
}

BlueskyPublishing::BlueskyPublishing(wxFrame* frame, NetworkPartServices services)
    : frame_(frame),
      services_(std::move(services)),
      history_(services_.history),
      worker_(&PostToGuiThread),
      writing_(std::string(kBlueskyServiceId), services_.editedText, services_.keepEditedText),
      pictures_(std::string(kBlueskyServiceId), services_.chosenPictures,
                services_.keepChosenPictures) {
  if (services_.settingsFile) {
    accounts_.emplace(BlueskyAccountStore(*services_.settingsFile));
    KeptAccountStore::Loaded loaded = accounts_->Load();
    for (const std::string& note : loaded.notes) std::cerr << note << '\n';
    account_ = loaded.account;
  }
  if (!history_) {
    historyInMemory_ = PostHistory::OpenInMemory();
    history_ = historyInMemory_.get();
  }
  if (!services_.pictures) services_.pictures = std::make_shared<PostPictures>();
}

BlueskyPublishing::~BlueskyPublishing() { *alive_ = false; }

std::string_view BlueskyPublishing::Id() const { return kBlueskyServiceId; }

// ---- the account ------------------------------------------------------------------

void BlueskyPublishing::ShowAccountsDialog() {
  ShowAccountPage(frame_, services_, *this, [this]() -> wxWindow* { return accountsPanel_; });
}

void BlueskyPublishing::AddAccountPage(AccountsDialog& dialog) {
  BlueskyAccountActions actions{
      [this](const std::string& server, const std::string& handle, const std::string& password) {
        Connect(server, handle, password);
      },
      [this] { Disconnect(); }};
  accountsPanel_ = new BlueskyAccountPanel(dialog.PageParent(), actions);
  dialog.AddPage(accountsPanel_, "Bluesky");
  if (account_)
    accountsPanel_->ShowConnected(account_->server, account_->handle, "");
  else
    accountsPanel_->ShowDisconnected(kDefaultBlueskyServer);
}

void BlueskyPublishing::Connect(const std::string& server, const std::string& handle,
                                const std::string& appPassword) {
  if (connecting_ || !accountsPanel_) return;
  const auto checked = CheckedServer(server.empty() ? kDefaultBlueskyServer : server);
  if (!checked) {
    accountsPanel_->Tell(
        "Адрес сервера не подходит: нужен адрес https (http — только для адреса этого "
        "компьютера, например http://127.0.0.1:2583), без пути.");
    return;
  }
  if (handle.empty() || appPassword.empty()) {
    accountsPanel_->Tell("Введите имя и пароль приложения.");
    return;
  }
  if (!services_.secrets) {
    accountsPanel_->Tell("Учётную запись Bluesky негде хранить: связка ключей недоступна.");
    return;
  }
  connecting_ = true;
  accountsPanel_->ShowConnecting();
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([this, alive, secrets, server = *checked, handle,
               appPassword](HttpExchanger& http) -> std::function<void()> {
    std::string notice;
    try {
      const BlueskyAccount account =
          ConnectBlueskyAccount(http, *secrets, server, handle, appPassword);
      return [this, alive, account] {
        if (!alive.expired())
          Guarded([&] { OnConnected(account.server, account.handle, account.did); })();
      };
    } catch (const BlueskyError& e) {
      notice = NoticeWithReason(e, BlueskyConnectNotice(e));
    } catch (const SecretStoreUnavailable& e) {
      notice = KeyringNotice(e) + ".";
    } catch (const std::exception& e) {
      notice = UnexpectedFailureNotice("Учётная запись Bluesky не подключена",
                                       "Попробуйте подключить её ещё раз.", e);
    }
    return [this, alive, notice] {
      if (!alive.expired()) Guarded([&] { OnConnectFailed(notice); })();
    };
  });
}

void BlueskyPublishing::OnConnected(const std::string& server, const std::string& handle,
                                    const std::string& did) {
  connecting_ = false;
  account_ = KeptAccount{handle, server};
  if (accounts_ && !accounts_->Save(account_))
    std::cerr << accounts_->SettingsFile() << ": the account could not be saved\n";
  if (accountsPanel_) accountsPanel_->ShowConnected(server, handle, did);
}

void BlueskyPublishing::OnConnectFailed(const std::string& notice) {
  connecting_ = false;
  if (!accountsPanel_) return;
  accountsPanel_->ShowDisconnected(kDefaultBlueskyServer);
  accountsPanel_->Tell(notice);
}

void BlueskyPublishing::Disconnect() {
  if (!account_ || sending_) return;
  const KeptAccount account = *account_;
  account_.reset();
  if (accounts_ && !accounts_->Save(std::nullopt))
    std::cerr << accounts_->SettingsFile() << ": the account could not be removed\n";
  if (accountsPanel_) {
    accountsPanel_->ShowDisconnected(account.server);
    accountsPanel_->Tell("Учётная запись " + account.handle + " отключена.");
  }
  if (row_) row_->Hide();
  if (!services_.secrets) return;
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  ForgetSecret(
      worker_, alive_,
      [secrets, account] { DisconnectBlueskyAccount(*secrets, account.server, account.handle); },
      "Пароль приложения Bluesky", "пароль остался в ней",
      [this](const std::string& notice) {
        if (accountsPanel_) accountsPanel_->Tell(notice);
      });
}

// ---- the row and the post -------------------------------------------------------------

bool BlueskyPublishing::ShowInPublishing(const CatalogueService& service, const PostTexts& texts) {
  if (!account_) return false;
  if (!row_) {
    PostRowActions actions{Guarded([this] { Publish(); }), Guarded([this] {
                             if (service_ && services_.openSharePage)
                               services_.openSharePage(*service_);
                           }),
                           Guarded([this] { ShowAccountsDialog(); })};
    actions.openLink = services_.openInView;
    writing_.Allow(actions, Guarded([this](const std::string& text) { OnTextWritten(text); }),
                   Guarded([this] { OnTextReverted(); }));
    row_ = MakeRow(frame_, services_, BlueskyRowLook(), actions);
    pictures_.Offer(*row_, kBlueskyPictureCount);
    row_->OfferThread(Guarded([this](bool) { ShowThreadOffer(true); }));
  }
  // While a post is under way the row stays with it: a second press (or the
  // next-service key) only brings it up.
  if (!sending_) {
    service_ = service;
    texts_ = texts;
    writing_.Load(texts_.url);
    pictures_.Load(texts_.url);
    MakePost();
    posted_ = false;
    ++generation_;
    RowContent content = BlueskyRowContent(post_, account_->handle);
    if (const auto written = writing_.Written())
      RowWriting::ShowWritten(content, *written, problems_);
    row_->ShowPost(content);
    writing_.Shown(content);
    if (!history_->OnDisk() && row_->NoticeText().empty()) row_->Tell(kNoHistoryNotice);
    ShowThreadOffer(false);
    posted_ = ShowPublishedInRow(*row_, Published(texts.url));
    ShowCard();
  }
  row_->Show();
  return true;
}

bool BlueskyPublishing::CanPublish() const {
  return !sending_ && !posted_ && account_ && service_ && (problems_.empty() || ThreadGoes()) &&
         RowCanGo(row_);
}

void BlueskyPublishing::MakePost() {
  const auto written = writing_.Written();
  const NetworkPost made = written ? kBluesky.MakeEditedPost(*service_, texts_, *written)
                                   : kBluesky.MakePost(*service_, texts_);
  post_ = dynamic_cast<const BlueskyOwnPost&>(*made.own).post;
  problems_ = made.problems;
}

// Only counting: each key makes the post anew on the GUI thread.
void BlueskyPublishing::OnTextWritten(const std::string& text) {
  if (!service_ || !row_) return;
  writing_.Write(text, BuildBlueskyPost(*service_, texts_).text);
  MakePost();
  ShowThreadOffer(true);
}

void BlueskyPublishing::OnTextReverted() {
  if (!service_ || !row_) return;
  writing_.Revert();
  MakePost();
  row_->Text()->ChangeValue(wxString::FromUTF8(post_.text));
  ShowThreadOffer(true);
}

void BlueskyPublishing::ShowCard() {
  ShowPostCard(row_, BlueskyCard(post_), worker_, services_.pictures, alive_,
               "карточка уйдёт без неё");
}

void BlueskyPublishing::Publish() {
  if (sending_ || posted_ || !account_ || !row_ || !service_) return;
  if (ThreadGoes() || pictures_.Chosen().source != PictureSource::kNone) {
    PublishThroughCore();
    return;
  }
  postedDetail_.clear();
  if (!post_.Fits()) {
    row_->Tell(BlueskyNotice(BlueskyError(Kind::kTooLong, "")) + ".");
    return;
  }
  if (!problems_.empty()) {
    row_->Tell(problems_.front());
    return;
  }
  // The key is kept before anything is sent: a lost answer or a restart
  // finds it, and the repository is asked about it before a new request.
  const NetworkAccount account{account_->server, account_->handle};
  const KeptKey key = PlanSending(history_, kBluesky, account, texts_.url, Now()).key;
  const auto written = WriteDownSendingTo(history_, kBluesky, account, texts_, key, Now());
  if (!written) {
    row_->Tell(kHistoryNotWrittenNotice);
    return;
  }
  const std::int64_t postId = *written;
  sending_ = true;
  row_->AllowPublishing(false);
  row_->ShowState(RowState::kSending);
  row_->Tell(BlueskySendingNotice(key.reused));

  const NetworkPost post = BlueskyNetwork::AsNetworkPost(post_, texts_, services_.pictures);
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([this, alive, secrets, account, post, key,
               postId](HttpExchanger& http) -> std::function<void()> {
    const SendResult sent = SendPost(http, secrets.get(), kBluesky, account, post, key);
    const auto [notice, accounts] =
        sent.published ? std::pair<std::string, bool>() : BlueskyFailureNotice(*sent.error);
    return [this, alive, account, postId, key, sent, notice, accounts] {
      if (alive.expired()) return;
      Guarded([&] {
        RecordSent(history_, kBluesky, account, postId, key, sent, notice, Now());
        if (sent.published)
          OnPublished(postId, key.key, sent.published->link, sent.published->found, key.reused,
                      sent.published->thumbnail);
        else
          OnPublishFailed(postId, key.key, notice, !sent.error->MayBeMade(), accounts);
      })();
    };
  });
}

bool BlueskyPublishing::Schedule(const ScheduleChoice& choice) {
  if (!CanPublish()) return false;
  // A post kept for later holds its texts only: pictures or a thread would
  // be lost on the way, so such a post goes now or not at all.
  if (ThreadGoes() || pictures_.Chosen().source != PictureSource::kNone) {
    row_->Tell(kNotKeptWithPicturesNotice);
    return false;
  }
  const NetworkAccount account{account_->server, account_->handle};
  try {
    ScheduledPosts(*history_).Schedule(kBluesky, account, texts_, writing_.Edits(Id()), choice.due,
                                       choice.late, Now());
  } catch (const HistoryError&) {
    row_->Tell(kHistoryNotWrittenNotice);
    return false;
  }
  // Done with here: the row would otherwise send the post a second time.
  posted_ = true;
  row_->ShowScheduled(choice.due, false);
  row_->Tell("");
  if (services_.scheduledChanged) services_.scheduledChanged();
  if (services_.historyChanged) services_.historyChanged();
  return true;
}

// The outcome is written by then.
void BlueskyPublishing::OnPublished(std::int64_t, const std::string&, const std::string& link,
                                    bool hadAlready, bool resumed, bool thumbnail) {
  sending_ = false;
  posted_ = true;
  if (row_) {
    row_->AllowPublishing(false);
    row_->SetPostedDetail(postedDetail_);
    row_->ShowState(RowState::kPosted, link, Now());
    // A lost answer (or a restart) found the post under its key: it was
    // made once, and is not sent again.
    row_->Tell(BlueskyPublishedNotice(link, hadAlready, resumed, thumbnail));
  }
  if (services_.historyChanged) services_.historyChanged();
}

void BlueskyPublishing::OnPublishFailed(std::int64_t, const std::string&, const std::string& notice,
                                        bool final, bool accounts) {
  sending_ = false;
  if (row_) {
    row_->AllowPublishing(true);
    row_->ShowState(RowState::kFailed);
    // Left under way: only this run knows to ask the repository first.
    row_->Tell(final || history_->OnDisk() ? notice : notice + " " + kNoHistoryNotice, accounts);
  }
  if (services_.historyChanged) services_.historyChanged();
}

std::optional<ServiceOutcome> BlueskyPublishing::Published(std::string_view url) const {
  if (url.empty()) return std::nullopt;
  const auto latest = history_->LatestForAddress(url);
  const auto it = latest.find(kBlueskyServiceId);
  if (it == latest.end() || it->second.state != OutcomeState::kPosted) return std::nullopt;
  return it->second;
}

}  // namespace quillbay
