#include "networks/mastodon/mastodon_publishing_ui.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <utility>

#include "common/russian_counts.h"
#include "networks/mastodon/mastodon_account_panel_ui.h"
#include "networks/mastodon/mastodon_network.h"
#include "networks/mastodon/mastodon_notices.h"
#include "networks/mastodon/mastodon_status.h"
#include "networks/mastodon/mastodon_thread.h"
#include "posting/accounts_dialog_ui.h"
#include "posting/post_card_ui.h"
#include "posting/post_row_ui.h"
#include "publishing/network_notices.h"
#include "publishing/network_publishing.h"
#include "publishing/sending_record.h"
#include "widgets/event_loop_ui.h"
#include "widgets/guarded_ui.h"

namespace quillbay {
namespace {

using Kind = MastodonError::Kind;

// The preview's choices, in the order of the row.
constexpr MastodonVisibility kVisibilities[] = {
    MastodonVisibility::kPublic, MastodonVisibility::kUnlisted, MastodonVisibility::kFollowersOnly};

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string HostOf(const std::string& server) {
  const std::size_t scheme = server.find("://");
  return scheme == std::string::npos ? server : server.substr(scheme + 3);
}

// The account's server as the page's field offers it: the host for https,
// which the field reads back as the same server; the whole address
// otherwise, since a bare host would be read as https.
std::string OfferedServer(const std::string& server) {
  return server.rfind("https://", 0) == 0 ? HostOf(server) : server;
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// "Осталось 415 знаков из 500; каждый адрес считается за 23 знака.", or
// what is over.
std::string CountText(const MastodonStatusText& status, const MastodonLimits& limits,
                      bool limitsKnown) {
  const auto left = static_cast<long>(status.limit) - static_cast<long>(status.counted);
  std::string text = left >= 0
                         ? std::string(FormFor(left, kLeftVerb)) + " " + Counted(left, kSignWord) +
                               " из " + std::to_string(status.limit)
                         : "Лишних знаков: " + std::to_string(-left) + " (можно " +
                               std::to_string(status.limit) + ")";
  text += "; каждый адрес считается за " +
          Counted(static_cast<double>(limits.charactersPerUrl), kSignWord) + ".";
  if (!limitsKnown) text += " Сервер ещё не сообщил своих пределов: жду его ответа…";
  return text;
}

// Why the account cannot be used, for the page's line, or nullopt when the
// failure says nothing of the account's access.
std::optional<std::string> WhyNoAccess(const MastodonError& e) {
  if (e.kind() == Kind::kSignInNeeded)
    return "сервер не принимает доступ программы к учётной записи (ответ сервера: " +
           std::string(e.what()) + "); скорее всего, его отозвали в настройках Mastodon";
  if (e.kind() == Kind::kNotConnected) return "доступа программы нет в связке ключей";
  return std::nullopt;
}

const MastodonNetwork kMastodon;

// What a failed send or look-up tells, and why the account's access is
// gone when it is.
struct Failure {
  std::string notice;
  std::optional<std::string> noAccess;
};

Failure FailureOf(const NetworkError& error, bool lookUp) {
  try {
    if (error.Own()) std::rethrow_exception(error.Own());
    throw MastodonError(Kind::kNotConnected, error.what());
  } catch (const MastodonError& e) {
    if (!lookUp) return {MastodonNotice(e) + ".", WhyNoAccess(e)};
    return {MastodonLookUpNotice(e) + ".",
            MastodonLookUpNeedsSignIn(e) ? WhyNoAccess(e) : std::nullopt};
  } catch (const SecretStoreUnavailable& e) {
    return {KeyringNotice(e, "пост в Mastodon не отправлен") + ".", std::nullopt};
  } catch (const std::exception& e) {
    const char* notDone =
        lookUp ? "Пост в Mastodon не найден и не отправлен" : "Публикация в Mastodon не завершена";
    return {
        UnexpectedFailureNotice(notDone, "Нажмите «повторить»: второй раз пост не появится.", e),
        std::nullopt};
  }
}

// What a failed step of the sign-in (the program's registration on the
// server, the code's exchange) tells the user.
std::string SignInFailureNotice(const std::exception_ptr& failure, MastodonSignInStep step) {
  try {
    std::rethrow_exception(failure);
  } catch (const MastodonError& e) {
    return MastodonSignInNotice(e, step) + ".";
  } catch (const SecretStoreUnavailable& e) {
    return KeyringNotice(e, "учётная запись Mastodon не сохранена") + ".";
  } catch (const std::exception& e) {
    return UnexpectedFailureNotice("Вход в Mastodon не состоялся",
                                   "Нажмите «войти», чтобы попробовать ещё раз.", e);
  }
}

}  // namespace

MastodonPublishing::MastodonPublishing(wxFrame* frame, NetworkPartServices services)
    : frame_(frame),
      services_(std::move(services)),
      worker_(&PostToGuiThread),
      writing_(std::string(kMastodonServiceId), services_.editedText, services_.keepEditedText),
      pictures_(std::string(kMastodonServiceId), services_.chosenPictures,
                services_.keepChosenPictures) {
  if (services_.settingsFile) {
    accounts_.emplace(*services_.settingsFile);
    KeptAccountStore::Loaded loaded = accounts_->Load();
    for (const std::string& note : loaded.notes) std::cerr << note << '\n';
    account_ = loaded.account;
  }
  // A token revoked since the last run shows on the account's page and in
  // "учётные записи" before a post meets it.
  CheckAccount(false, {});
  // The share page counts as the user's server does: a server given in an
  // earlier run whose figures are not known yet is asked now.
  if (const std::string server = TypedServer(); !server.empty() && !ShareLimits(server))
    LearnShareLimits(server);
  // The server sends the view back to the program's own address whenever it
  // likes: it is caught always, and only a sign-in under way answers it.
  if (services_.catchAddress)
    services_.catchAddress(kMastodonRedirect, [this, alive = alive_](const std::string& address) {
      if (*alive) OnRedirect(address);
    });
}

MastodonPublishing::~MastodonPublishing() { *alive_ = false; }

std::string MastodonPublishing::TypedServer() const {
  return services_.shareServer ? services_.shareServer() : std::string();
}

// ---- the account ------------------------------------------------------------------

void MastodonPublishing::ShowAccountsDialog() {
  ShowAccountPage(frame_, services_, *this, [this]() -> wxWindow* { return accountsPanel_; });
}

void MastodonPublishing::AddAccountPage(AccountsDialog& dialog) {
  MastodonAccountActions actions{Guarded([this](const std::string& server) { SignIn(server); }),
                                 Guarded([this] { SignOut(); })};
  accountsPanel_ = new MastodonAccountPanel(dialog.PageParent(), actions);
  dialog.AddPage(accountsPanel_, "Mastodon");
  if (account_ && !signInNeeded_) {
    accountsPanel_->ShowSignedIn(account_->server, account_->handle, "");
  } else if (account_) {
    ShowSignInNeeded();
  } else {
    const auto typed = CheckedMastodonServer(TypedServer());
    accountsPanel_->ShowSignedOut(typed ? HostOf(*typed) : std::string());
  }
}

void MastodonPublishing::ShowSignInNeeded() {
  if (!accountsPanel_ || !account_) return;
  accountsPanel_->ShowSignInNeeded(OfferedServer(account_->server));
  accountsPanel_->Tell("Вход в " + account_->handle + " больше не действует: " + whyNoAccess_ +
                       ". Нажмите «войти», чтобы войти снова, или «выйти», чтобы удалить этот "
                       "доступ с компьютера.");
}

void MastodonPublishing::OnTokenRefused(const std::string& why) {
  signInNeeded_ = true;
  whyNoAccess_ = why;
  ShowSignInNeeded();
}

void MastodonPublishing::SignIn(const std::string& typedServer) {
  if (registering_ || exchanging_ || !accountsPanel_) return;
  const auto server = CheckedMastodonServer(typedServer.empty() ? TypedServer() : typedServer);
  if (!server) {
    accountsPanel_->Tell(MastodonNotice(MastodonError(Kind::kBadServer, "")) +
                         " (https; http — только для адреса этого компьютера).");
    return;
  }
  if (!services_.secrets) {
    accountsPanel_->Tell("Учётную запись Mastodon негде хранить: связка ключей недоступна.");
    return;
  }
  // A sign-in begun before and not answered is given up for this one.
  signIn_.reset();
  registering_ = true;
  accountsPanel_->ShowSigningIn();
  accountsPanel_->Tell("Связываюсь с сервером " + HostOf(*server) + "…");
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run(
      [this, alive, secrets, server = *server](HttpExchanger& http) -> std::function<void()> {
        std::string notice;
        try {
          const MastodonApp app = MastodonAppFor(http, *secrets, server);
          return [this, alive, server, app] {
            if (!alive.expired()) Guarded([&] { OnRegistered(server, app); })();
          };
        } catch (const std::exception&) {
          notice = SignInFailureNotice(std::current_exception(), MastodonSignInStep::kRegistering);
        }
        return [this, alive, notice] {
          if (!alive.expired()) Guarded([&] { OnSignInFailed(notice); })();
        };
      });
}

void MastodonPublishing::OnRegistered(const std::string& server, const MastodonApp& app) {
  registering_ = false;
  signIn_ = BeginMastodonSignIn(server, app);
  if (accountsPanel_)
    accountsPanel_->Tell("Страница входа " + HostOf(server) +
                         " открыта в окне программы: войдите там и разрешите доступ.");
  pageShown_ = true;
  // The page is the user's to answer: the dialog comes back with the
  // outcome.
  if (accountsPanel_) wxGetTopLevelParent(accountsPanel_)->Hide();
  if (services_.openSignInPage) services_.openSignInPage(signIn_->authorizeUrl);
}

void MastodonPublishing::OnRedirect(const std::string& address) {
  // Nothing under way: whatever sent the view here is not answered.
  if (!signIn_) {
    std::cerr << "Mastodon sign-in: an answer came with no sign-in under way and was dropped\n";
    return;
  }
  const SignInRedirect redirect = ReadSignInRedirect(*signIn_, address);
  using RedirectKind = SignInRedirect::Kind;
  if (redirect.kind == RedirectKind::kNotOurs) return;
  // Any page, frame or popup can send the view to the program's address; only
  // the server knows this sign-in's state, so anything else is not its answer
  // and the sign-in goes on waiting for the server's.
  if (redirect.kind == RedirectKind::kWrongState) {
    ++refusedRedirects_;
    std::cerr << "Mastodon sign-in: an answer with another state was dropped\n";
    return;
  }
  const MastodonSignIn signIn = *signIn_;
  signIn_.reset();
  EndSignInPage();
  if (redirect.kind == RedirectKind::kRefused) {
    OnSignInFailed("Вход в Mastodon не состоялся: доступ не разрешён (ответ сервера: " +
                   redirect.reason + "). Нажмите «войти», чтобы попробовать ещё раз.");
    return;
  }
  exchanging_ = true;
  if (accountsPanel_) accountsPanel_->Tell("Доступ разрешён, завершаю вход…");
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([this, alive, secrets, signIn,
               code = redirect.code](HttpExchanger& http) -> std::function<void()> {
    std::string notice;
    try {
      const MastodonAccount account = FinishMastodonSignIn(http, *secrets, signIn, code);
      return [this, alive, account] {
        if (!alive.expired()) Guarded([&] { OnSignedIn(account); })();
      };
    } catch (const std::exception&) {
      notice = SignInFailureNotice(std::current_exception(), MastodonSignInStep::kFinishing);
    }
    return [this, alive, notice] {
      if (!alive.expired()) Guarded([&] { OnSignInFailed(notice); })();
    };
  });
}

void MastodonPublishing::EndSignInPage() {
  if (!pageShown_) return;
  pageShown_ = false;
  if (services_.signInPageDone) services_.signInPageDone();
}

void MastodonPublishing::OnSignInFailed(const std::string& notice) {
  registering_ = false;
  exchanging_ = false;
  if (!accountsPanel_) return;
  if (account_ && !signInNeeded_)
    accountsPanel_->ShowSignedIn(account_->server, account_->handle, "");
  else if (account_)
    accountsPanel_->ShowSignInNeeded(OfferedServer(account_->server));
  else
    accountsPanel_->ShowSignedOut(TypedServer());
  accountsPanel_->Tell(notice);
  ShowAccountsDialog();
}

void MastodonPublishing::OnSignedIn(const MastodonAccount& account) {
  exchanging_ = false;
  signInNeeded_ = false;
  account_ = KeptAccount{account.name, account.server};
  if (accounts_ && !accounts_->Save(account_))
    std::cerr << accounts_->SettingsFile() << ": the account could not be saved\n";
  if (accountsPanel_) {
    accountsPanel_->ShowSignedIn(account.server, account.name, account.displayName);
    ShowAccountsDialog();
  }
  if (row_ && row_->IsShown() && !sending_ && !posted_) ShowStatus();
}

void MastodonPublishing::SignOut() {
  if (!account_ || sending_) return;
  const KeptAccount account = *account_;
  account_.reset();
  signInNeeded_ = false;
  if (accounts_ && !accounts_->Save(std::nullopt))
    std::cerr << accounts_->SettingsFile() << ": the account could not be removed\n";
  if (accountsPanel_) {
    accountsPanel_->ShowSignedOut(OfferedServer(account.server));
    accountsPanel_->Tell("Выход выполнен: " + account.handle +
                         (services_.secrets ? ". Отзываю доступ программы на сервере…" : "."));
  }
  if (row_) row_->Hide();
  if (!services_.secrets) return;
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  // The server takes the token back first, while it is still at hand; the
  // token leaves the keyring whatever the server said.
  worker_.Run([this, alive, secrets, account](HttpExchanger& http) -> std::function<void()> {
    std::string notice;
    try {
      notice =
          MastodonSignOutNotice(account.handle,
                                SignOutOfMastodon(http, *secrets, account.server, account.handle)) +
          ".";
    } catch (const SecretStoreUnavailable& e) {
      notice = "Доступ к Mastodon не удалён из связки ключей: " +
               KeyringNotice(e, "доступ остался в ней") + ".";
    } catch (const std::exception& e) {
      notice = UnexpectedFailureNotice("Доступ к Mastodon не удалён из связки ключей",
                                       "Удалите его в программе связки ключей рабочего стола "
                                       "(например, «Пароли и ключи»).",
                                       e);
    }
    return [this, alive, notice] {
      if (!alive.expired() && accountsPanel_ && !account_) accountsPanel_->Tell(notice);
    };
  });
}

// ---- the row and the status ----------------------------------------------------------

bool MastodonPublishing::ShowInPublishing(const CatalogueService& service, const PostTexts& texts) {
  if (!account_) return false;
  if (!row_) {
    PostRowActions actions{Guarded([this] { Publish(); }), Guarded([this] {
                             if (service_ && services_.openSharePage)
                               services_.openSharePage(*service_);
                           }),
                           Guarded([this] { ShowAccountsDialog(); }),
                           Guarded([this](int index) { OnChosen(index); })};
    actions.openLink = services_.openInView;
    writing_.Allow(actions, Guarded([this](const std::string& text) { OnTextWritten(text); }),
                   Guarded([this] { OnTextReverted(); }));
    row_ = MakeRow(frame_, services_,
                   {kMastodonServiceId, "Mastodon", "MastodonRow",
                    "Страница «поделиться» Mastodon с этим текстом, как прежде"},
                   actions);
    // The server's own limit is known only once it is asked, when the post goes.
    pictures_.Offer(*row_, MastodonMediaLimits{}.maxAttachments);
    row_->OfferThread(Guarded([this](bool) { ShowThreadOffer(true); }));
  }
  // While a post is under way the row stays with it.
  if (!sending_) {
    service_ = service;
    texts_ = texts;
    writing_.Load(texts_.url);
    pictures_.Load(texts_.url);
    posted_ = false;
    pendingKey_.clear();
    visibility_ = MastodonVisibility::kPublic;
    if (accounts_)
      if (const auto kept = accounts_->Visibility(*account_))
        if (const auto visibility = VisibilityFromName(*kept)) visibility_ = *visibility;
    ShowStatus();
  }
  row_->Show();
  return true;
}

bool MastodonPublishing::CanPublish() const {
  return !sending_ && !posted_ && account_ && service_ &&
         ((status_.Fits() && problems_.empty()) || ThreadGoes()) && RowCanGo(row_);
}

MastodonLimits MastodonPublishing::Limits(bool* known) const {
  const auto found = account_ ? limits_.find(account_->server) : limits_.end();
  if (known) *known = found != limits_.end();
  return found != limits_.end() ? found->second : MastodonLimits{};
}

void MastodonPublishing::MakeStatus() {
  const MastodonLimits limits = Limits();
  const auto written = writing_.Written();
  const NetworkPost made =
      written ? MastodonNetwork::MakeEditedStatus(texts_, *written, limits, visibility_)
              : MastodonNetwork::MakeStatus(*service_, texts_, limits, visibility_);
  status_ = dynamic_cast<const MastodonOwnPost&>(*made.own).status;
  problems_ = made.problems;
}

// Only counting: each key makes the status anew on the GUI thread.
void MastodonPublishing::OnTextWritten(const std::string& text) {
  if (!service_ || !row_ || !account_) return;
  writing_.Write(text, BuildMastodonStatus(*service_, texts_, Limits()).text);
  MakeStatus();
  ShowThreadOffer(true);
}

void MastodonPublishing::ShowSingleCount() {
  bool known = false;
  const MastodonLimits limits = Limits(&known);
  writing_.ShowCount(*row_, CountText(status_, limits, known), problems_,
                     [this](const std::string& notice) { row_->Tell(notice); });
}

void MastodonPublishing::OnTextReverted() {
  if (!service_ || !row_ || !account_) return;
  writing_.Revert();
  MakeStatus();
  row_->Text()->ChangeValue(wxString::FromUTF8(status_.text));
  ShowThreadOffer(true);
}

void MastodonPublishing::ShowStatus() {
  if (!row_ || !service_ || !account_) return;
  bool limitsKnown = false;
  const MastodonLimits limits = Limits(&limitsKnown);
  MakeStatus();
  RowContent content;
  content.account = "Пост от " + account_->handle + ", ровно такой текст:";
  content.text = status_.text;
  content.count = CountText(status_, limits, limitsKnown);
  content.fits = status_.Fits();
  content.tooLong = "Текст длиннее, чем допускает сервер Mastodon: сократите заголовок.";
  if (const auto written = writing_.Written())
    RowWriting::ShowWritten(content, *written, problems_);
  row_->ShowPost(content);
  writing_.Shown(content);
  // The server draws the card from the page at the status's address.
  LinkCardContent card =
      PostCard(CardLayout::kPictureBeside, texts_.url, texts_.title, texts_.description);
  card.note = "Карточку ссылки Mastodon сделает сам по адресу в тексте.";
  ShowPostCard(row_, card, worker_, services_.pictures, alive_, "", CardFromPage::kTextsAndSite);
  ShowThreadOffer(false);
  int selected = 0;
  for (int i = 0; i < 3; ++i)
    if (kVisibilities[i] == visibility_) selected = i;
  row_->OfferChoice("Кто увидит:",
                    {"все (публично)", "все, но не в общих лентах", "только подписчики"}, selected);
  if (ShowPublishedInRow(*row_, Published(texts_.url))) {
    posted_ = true;
    return;
  }
  if (signInNeeded_) {
    row_->Tell(MastodonNotice(MastodonError(Kind::kSignInNeeded, "")) + ".", true);
    row_->AllowPublishing(false);
  } else if (!HistoryKept(services_.history) && row_->NoticeText().empty()) {
    row_->Tell(kNoHistoryNotice);
  }
  // The server's own limits count first: nothing goes before they are known.
  if (!limitsKnown) {
    row_->AllowPublishing(false);
    FetchLimits(account_->server);
  }
}

void MastodonPublishing::AskForLimits(
    const std::string& server, std::function<void(const std::optional<MastodonLimits>&)> then) {
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([alive, server, then](HttpExchanger& http) -> std::function<void()> {
    std::optional<MastodonLimits> limits;
    try {
      limits = MastodonClient(http, server).InstanceLimits();
    } catch (const std::exception&) {
    }
    return [alive, then, limits] {
      if (!alive.expired()) Guarded([&] { then(limits); })();
    };
  });
}

void MastodonPublishing::CheckAccount(bool withLimits,
                                      std::function<void(const MastodonAccountCheck&)> then) {
  if (!account_ || !services_.secrets) return;
  const KeptAccount account = *account_;
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([this, alive, secrets, account, withLimits,
               then](HttpExchanger& http) -> std::function<void()> {
    MastodonAccountCheck check;
    try {
      check = CheckMastodonAccount(http, *secrets, account.server, account.handle, withLimits);
    } catch (const std::exception&) {
    }
    return [this, alive, account, check, then] {
      if (alive.expired()) return;
      Guarded([&] {
        // The answer is about the account asked for, not one signed in since.
        if (check.refused && account_ == account && !signInNeeded_)
          OnTokenRefused(*WhyNoAccess(*check.refused));
        if (then) then(check);
      })();
    };
  });
}

void MastodonPublishing::FetchLimits(const std::string& server) {
  const auto shown = [this, server](const std::optional<MastodonLimits>& limits) {
    // Unanswered, the preview counts with Mastodon's own limits, which
    // the server checks again anyway.
    limits_[server] = limits.value_or(MastodonLimits{});
    if (limits) KeepShareLimits(HostOf(server), *limits);
    if (row_ && !sending_ && !posted_ && account_ && account_->server == server) {
      ShowStatus();
      if (!limits && !signInNeeded_)
        row_->Tell(
            "Сервер не сообщил своих пределов; текст посчитан по обычным для Mastodon: 500 "
            "знаков, адрес за 23.");
    }
  };
  // With the account's token, which the server is asked about on the way:
  // a revoked one shows in the preview before anything is pressed.
  if (account_ && account_->server == server && services_.secrets)
    CheckAccount(true, [shown](const MastodonAccountCheck& check) { shown(check.limits); });
  else
    AskForLimits(server, shown);
}

void MastodonPublishing::OnChosen(int index) {
  if (index < 0 || index >= 3 || sending_) return;
  visibility_ = kVisibilities[index];
  if (accounts_ && account_ &&
      !accounts_->SaveVisibility(*account_, std::string(VisibilityName(visibility_))))
    std::cerr << accounts_->SettingsFile() << ": the visibility could not be saved\n";
}

void MastodonPublishing::Publish() {
  if (sending_ || posted_ || !account_ || !row_ || !service_) return;
  if (!status_.Fits() && !ThreadGoes()) {
    row_->Tell(MastodonNotice(MastodonError(Kind::kTooLong, "")) + ".");
    return;
  }
  if (!problems_.empty() && !ThreadGoes()) {
    row_->Tell(problems_.front());
    return;
  }
  // The key is kept before anything is sent: a lost answer, another press
  // or a restart sends under it again, and the server answers with the
  // status it made the first time.
  KeptKey kept;
  if (services_.history) {
    kept = PlanSending(services_.history, kMastodon, PostingAccount(), texts_.url, Now()).key;
  } else {
    if (pendingKey_.empty()) pendingKey_ = NewIdempotencyKey();
    kept.key = pendingKey_;
  }
  if (kept.stale)
    LookUpThenSend(kept.key, kept.sentAt);
  else
    Send(kept.key, kept.reused ? kept.sentAt : Now());
}

NetworkAccount MastodonPublishing::PostingAccount() const {
  return {account_->server, account_->handle};
}

std::optional<std::int64_t> MastodonPublishing::WriteDown(const std::string& key,
                                                          std::int64_t firstSent) {
  const auto written =
      WriteDownSendingTo(services_.history, kMastodon, PostingAccount(), texts_, {key}, firstSent);
  if (!written) {
    sending_ = false;
    row_->AllowPublishing(true);
    row_->Tell(kHistoryNotWrittenNotice);
  }
  return written;
}

// The server has forgotten the key: a status made under it would be made
// again, so the account's statuses are asked first. The outcome stays
// "sending" under the old key until the look-up has answered.
void MastodonPublishing::LookUpThenSend(const std::string& key, std::int64_t sentAt) {
  const auto postId = WriteDown(key, sentAt);
  if (!postId) return;
  sending_ = true;
  row_->AllowPublishing(false);
  row_->ShowState(RowState::kSending);
  row_->Tell("Пост уже отправлялся в Mastodon; ищу его среди постов учётной записи…");
  SendOnWorker(*postId, {key, true, true, sentAt});
}

void MastodonPublishing::OnLookedUp(std::int64_t postId, const std::optional<MastodonStatus>& found,
                                    const std::string& key) {
  sending_ = false;
  if (found) {
    OnPublished(postId, key, *found, true);
    return;
  }
  if (!account_ || !row_ || !service_) return;
  Send(NewIdempotencyKey(), Now());
}

void MastodonPublishing::OnLookUpFailed(const std::string& notice,
                                        const std::optional<std::string>& noAccess) {
  sending_ = false;
  // The token may not read the account's statuses: a new sign-in asks for that.
  if (noAccess) OnTokenRefused(*noAccess);
  if (row_) {
    row_->AllowPublishing(!noAccess);
    row_->ShowState(RowState::kFailed);
    row_->Tell(notice, noAccess.has_value());
  }
}

// A key sent again is written down with the time it was first sent: the
// server's hour runs from then, not from the latest try.
void MastodonPublishing::Send(const std::string& key, std::int64_t firstSent) {
  const auto written = WriteDown(key, firstSent);
  if (!written) return;
  sending_ = true;
  row_->AllowPublishing(false);
  row_->ShowState(RowState::kSending);
  row_->Tell("Публикую в Mastodon…");
  SendOnWorker(*written, {key, false, false, firstSent});
}

// The status sent (or, under a stale key, looked for) on the worker, and
// its outcome written on the GUI thread.
void MastodonPublishing::SendOnWorker(std::int64_t postId, const KeptKey& key) {
  const NetworkPost post = MastodonNetwork::AsNetworkPost(status_, visibility_, texts_);
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  // A stale key is looked up as a single status first, whatever goes after.
  std::optional<MastodonThreadRequest> core = key.stale ? std::nullopt : CoreRequest(key);
  if (!key.stale && !core && (ThreadGoes() || pictures_.Chosen().source != PictureSource::kNone)) {
    sending_ = false;
    row_->AllowPublishing(true);
    row_->ShowState(RowState::kFailed);
    row_->Tell(kHistoryNotWrittenNotice);
    return;
  }
  worker_.Run([this, alive, secrets, account = PostingAccount(), post, key, postId, core,
               chosen = pictures_.Chosen(),
               url = texts_.url](HttpExchanger& http) mutable -> std::function<void()> {
    std::string pictureNotices;
    std::string detail;
    const SendResult sent = core ? SendMastodonThroughCore(http, secrets.get(), *core, chosen, url,
                                                           pictureNotices, detail)
                                 : SendPost(http, secrets.get(), kMastodon, account, post, key);
    const Failure failure = sent.error ? FailureOf(*sent.error, sent.lookedUp) : Failure{};
    return [this, alive, account, postId, key, sent, failure, pictureNotices, detail] {
      if (alive.expired()) return;
      Guarded([&] {
        if (row_) row_->SetPostedDetail(detail);
        RecordSent(services_.history, kMastodon, account, postId, key, sent, failure.notice, Now());
        std::optional<MastodonStatus> status;
        if (sent.published) status = MastodonStatus{"", sent.published->link};
        if (sent.lookedUp && !sent.error)
          OnLookedUp(postId, status, key.key);
        else if (sent.lookedUp)
          OnLookUpFailed(failure.notice, failure.noAccess);
        else if (status)
          OnPublished(postId, key.key, *status);
        else
          OnPublishFailed(postId, key.key, failure.notice, !sent.error->MayBeMade(),
                          failure.noAccess);
        if (status && !sent.lookedUp && !pictureNotices.empty() && row_)
          row_->Tell(row_->NoticeText() + " " + pictureNotices);
      })();
    };
  });
}

// The outcome is written by then.
void MastodonPublishing::OnPublished(std::int64_t, const std::string&, const MastodonStatus& status,
                                     bool found) {
  sending_ = false;
  posted_ = true;
  pendingKey_.clear();
  if (row_) {
    row_->AllowPublishing(false);
    row_->ShowState(RowState::kPosted, status.url, Now());
    row_->Tell(std::string("Опубликовано") +
               (found ? " (ответ сервера потерялся, пост найден в Mastodon)" : "") + ": " +
               status.url);
  }
  if (services_.historyChanged) services_.historyChanged();
}

void MastodonPublishing::OnPublishFailed(std::int64_t, const std::string&,
                                         const std::string& notice, bool final,
                                         const std::optional<std::string>& noAccess) {
  sending_ = false;
  if (final) pendingKey_.clear();
  // The token no longer works: the account's page offers "войти" again.
  if (noAccess) OnTokenRefused(*noAccess);
  if (row_) {
    // A token refused stays so until the next sign-in, which enables it.
    row_->AllowPublishing(!noAccess);
    row_->ShowState(RowState::kFailed);
    // Left under way: only this run knows the key to send it under again.
    row_->Tell(final || HistoryKept(services_.history) ? notice : notice + " " + kNoHistoryNotice,
               noAccess.has_value());
  }
  if (services_.historyChanged) services_.historyChanged();
}

std::optional<ServiceOutcome> MastodonPublishing::Published(std::string_view url) const {
  if (!services_.history || url.empty()) return std::nullopt;
  const auto latest = services_.history->LatestForAddress(url);
  const auto it = latest.find(kMastodonServiceId);
  if (it == latest.end() || it->second.state != OutcomeState::kPosted) return std::nullopt;
  return it->second;
}

// ---- the share page's figures -------------------------------------------------------

std::optional<MastodonLimits> MastodonPublishing::ShareLimits(std::string_view instance) const {
  const std::string host = LowerCase(instance);
  if (const auto known = shareLimits_.find(host); known != shareLimits_.end()) return known->second;
  // The file is edited by hand at times: it is held to what a server may say.
  if (accounts_)
    if (const auto kept = accounts_->ServerLimits(host)) return SaneShareLimits(*kept);
  return std::nullopt;
}

void MastodonPublishing::LearnShareLimits(const std::string& instance) {
  const std::string host = LowerCase(instance);
  const auto server = CheckedMastodonServer(host);
  if (!server || !askingForLimits_.insert(host).second) return;
  AskForLimits(*server, [this, host](const std::optional<MastodonLimits>& limits) {
    askingForLimits_.erase(host);
    // Unanswered: the share page goes by the catalogue's figures, and the
    // server is asked again next time.
    if (limits) KeepShareLimits(host, *limits);
  });
}

CatalogueService MastodonPublishing::AtShareServer(const CatalogueService& service,
                                                   const std::string& server) {
  if (server.empty() || !FollowsServerLimits(service)) return service;
  if (const auto limits = ShareLimits(server)) return AtServerLimits(service, *limits);
  // Not known yet: the catalogue's figures this time, the server's next.
  LearnShareLimits(server);
  return service;
}

void MastodonPublishing::KeepShareLimits(const std::string& host, const MastodonLimits& limits) {
  const auto sane = SaneShareLimits(limits);
  if (!sane) return;
  const std::string key = LowerCase(host);
  shareLimits_[key] = *sane;
  if (accounts_ && !accounts_->SaveServerLimits(key, *sane))
    std::cerr << accounts_->SettingsFile() << ": the server's limits could not be saved\n";
}

}  // namespace quillbay
