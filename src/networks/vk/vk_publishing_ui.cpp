#include "networks/vk/vk_publishing_ui.h"

#include <wx/mstream.h>
#include <wx/textctrl.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <utility>

#include "networks/registry.h"
#include "networks/vk/vk_network.h"
#include "networks/vk/vk_notices.h"
#include "publishing/card_picture.h"
#include "publishing/network_notices.h"
#include "publishing/network_publishing.h"
#include "publishing/sending_record.h"
#include "services/catalogue_reading.h"
#include "widgets/event_loop_ui.h"
#include "widgets/guarded_ui.h"

namespace quillbay {
namespace {

using Kind = VkErrorKind;

// The window services' address of VK ID, beside the API's under the
// service's own id.
constexpr const char* kVkIdApi = "vk-id";
// A captcha is a small picture; anything bigger is no captcha.
constexpr std::size_t kCaptchaPictureBytes = 200000;

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

VkEndpoints EndpointsOf(const NetworkPartServices& services) {
  VkEndpoints endpoints;
  if (const auto api = services.apis.find(kVkServiceId);
      api != services.apis.end() && !api->second.empty())
    endpoints.api = api->second;
  if (const auto id = services.apis.find(kVkIdApi);
      id != services.apis.end() && !id->second.empty())
    endpoints.id = id->second;
  return endpoints;
}

std::string ShippedAppId() {
  static const std::string shipped = [] {
    for (const CatalogueService& service : LoadServiceCatalogues("").services)
      if (service.id == kVkServiceId) return service.appId;
    return std::string();
  }();
  return shipped;
}

// What a failed send tells, what the history keeps of it, and what the
// preview does next.
struct Failure {
  std::string notice;
  std::string reason;
  bool signInAgain = false;
  bool accounts = false;
  std::string captchaSid = {};
  std::string captchaPicture = {};
};

Failure FailureOf(const NetworkError& error, const std::string& wall) {
  try {
    if (error.Own()) std::rethrow_exception(error.Own());
    throw VkError(Kind::kNotSignedIn, error.what());
  } catch (const VkError& e) {
    Failure failure{VkNotice(e, wall) + ".", e.what()};
    failure.signInAgain = e.kind() == Kind::kSignInAgain || e.kind() == Kind::kNotSignedIn;
    failure.accounts = failure.signInAgain || e.kind() == Kind::kNoRight;
    if (e.kind() == Kind::kCaptcha) {
      failure.captchaSid = e.captchaSid;
      failure.captchaPicture = e.captchaImg;
    }
    return failure;
  } catch (const SecretStoreUnavailable& e) {
    return {KeyringNotice(e, "запись во ВКонтакте не отправлена") + ".", e.what()};
  } catch (const std::exception& e) {
    return {UnexpectedFailureNotice("Публикация во ВКонтакте не завершена",
                                    "Нажмите «повторить»: прежде чем отправить запись "
                                    "снова, программа поищет её на стене.",
                                    e),
            e.what()};
  }
}

// Error 14's picture, fetched on the worker within VK's bounds and made
// anew by the program's own picture reader; nullopt when it cannot be had.
std::optional<std::string> CaptchaPictureBytes(HttpExchanger& http, const std::string& address) {
  try {
    HttpExchange request;
    request.url = address;
    HttpExchangeLimits limits = kVkLimits;
    limits.bodyBytes = kCaptchaPictureBytes;
    const HttpReply reply = http.Exchange(request, limits);
    if (reply.status != 200) return std::nullopt;
    const CardPicture picture = FitThumbnail(reply.body, kCaptchaPictureBytes);
    if (!picture.thumbnail) return std::nullopt;
    return picture.thumbnail->bytes;
  } catch (const std::exception& e) {
    std::cerr << "ВКонтакте's captcha picture: " << e.what() << '\n';
    return std::nullopt;
  }
}

wxImage ImageOf(const std::string& bytes) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  wxImage image;
  image.LoadFile(stream, wxBITMAP_TYPE_ANY);
  return image;
}

}  // namespace

VkPublishing::VkPublishing(wxFrame* frame, NetworkPartServices services)
    : frame_(frame),
      services_(std::move(services)),
      endpoints_(EndpointsOf(services_)),
      worker_(&PostToGuiThread),
      writing_(std::string(kVkServiceId), services_.editedText, services_.keepEditedText) {
  // A post whose answer was lost is known at least for the run.
  if (!services_.history) {
    historyInMemory_ = PostHistory::OpenInMemory();
    services_.history = historyInMemory_.get();
  }
  if (services_.settingsFile) {
    store_.emplace(*services_.settingsFile);
    VkAccountStore::Loaded loaded = store_->Load();
    for (const std::string& note : loaded.notes) std::cerr << note << '\n';
    account_ = loaded.account;
  }
}

VkPublishing::~VkPublishing() { *alive_ = false; }

std::string VkPublishing::AppId() const {
  if (services_.catalogueService)
    if (const auto service = services_.catalogueService(kVkServiceId)) return service->appId;
  return ShippedAppId();
}

bool VkPublishing::UsersOwnAppId() const {
  const std::string appId = AppId();
  return !appId.empty() && appId != ShippedAppId();
}

bool VkPublishing::Connected() const {
  return account_.has_value() && !signInNeeded_ && !AppId().empty();
}

// ---- the account and its wall ------------------------------------------------------

void VkPublishing::ShowAccountsDialog() {
  ShowAccountPage(frame_, services_, *this, [this]() -> wxWindow* { return panel_; });
}

void VkPublishing::AddAccountPage(AccountsDialog& dialog) {
  VkAccountActions actions{Guarded([this] { SignIn(); }), Guarded([this] { SignOut(); }),
                           Guarded([this](int index) { OnWallChosen(index); })};
  panel_ = new VkAccountPanel(dialog.PageParent(), actions);
  dialog.AddPage(panel_, "ВКонтакте");
  ShowPage();
  if (account_ && !signInNeeded_) FetchWalls();
}

std::vector<std::pair<VkWall, std::string>> VkPublishing::Walls() const {
  std::vector<std::pair<VkWall, std::string>> walls{{VkWall{}, "Своя стена"}};
  bool keptListed = !account_ || account_->wall.communityId == 0;
  for (const VkGroup& group : groups_) {
    const char* role = group.adminLevel == 3   ? " (вы администратор)"
                       : group.adminLevel == 2 ? " (вы редактор)"
                                               : "";
    walls.emplace_back(VkWall{group.id}, "Сообщество «" + group.name + "»" + role);
    keptListed = keptListed || group.id == account_->wall.communityId;
  }
  // The kept community before groups.get has answered.
  if (!keptListed) walls.emplace_back(account_->wall, "Сообщество «" + account_->wallName + "»");
  return walls;
}

std::string VkPublishing::WallText() const {
  if (!account_ || account_->wall.communityId == 0) return "своей стене";
  return "стене сообщества «" + account_->wallName + "»";
}

void VkPublishing::ShowPage() {
  if (!panel_) return;
  const std::string appId = AppId();
  panel_->ShowAppId(
      appId.empty() ? VkNoAppIdNotice() + "." : VkAppIdNote(appId, UsersOwnAppId()) + ".",
      !appId.empty() && services_.secrets);
  if (!account_) {
    panel_->ShowSignedOut();
    return;
  }
  if (signInNeeded_)
    panel_->ShowSignInNeeded();
  else
    panel_->ShowSignedIn();
  std::vector<std::string> names;
  int selected = 0;
  const auto walls = Walls();
  for (std::size_t i = 0; i < walls.size(); ++i) {
    names.push_back(walls[i].second);
    if (walls[i].first == account_->wall) selected = static_cast<int>(i);
  }
  panel_->ShowWalls(names, selected);
}

void VkPublishing::SignIn() {
  if (SigningIn() || !panel_) return;
  const std::string appId = AppId();
  if (appId.empty()) {
    panel_->Tell(VkNoAppIdNotice() + ".");
    return;
  }
  if (!services_.secrets) {
    panel_->Tell(
        "Войти во ВКонтакте нельзя: связка ключей недоступна, ключам доступа негде храниться.");
    return;
  }
  signIn_ = BeginVkSignIn(endpoints_.id, appId, VkRedirectFor(appId));
  // VK ID sends the view back to the app's own address: caught there, and
  // only this sign-in's state is taken.
  if (services_.catchAddress)
    services_.catchAddress(signIn_->redirect, [this, alive = alive_](const std::string& address) {
      if (*alive) Guarded([&] { OnRedirect(address); })();
    });
  panel_->ShowSigningIn();
  panel_->Tell("Страница входа VK ID открыта в окне программы: войдите там и нажмите «Разрешить».");
  // The page is the user's to answer: the dialog comes back with the
  // outcome.
  wxGetTopLevelParent(panel_)->Hide();
  if (services_.openSignInPage) services_.openSignInPage(signIn_->authorizeUrl);
}

void VkPublishing::OnRedirect(const std::string& address) {
  if (!signIn_) return;
  const VkSignInRedirect redirect = ReadVkSignInRedirect(*signIn_, address);
  using RedirectKind = VkSignInRedirect::Kind;
  if (redirect.kind == RedirectKind::kNotOurs) return;
  // Not this sign-in's answer: the page stays, and nothing is exchanged.
  if (redirect.kind == RedirectKind::kWrongState) {
    ++refusedRedirects_;
    return;
  }
  const VkSignIn signIn = *signIn_;
  signIn_.reset();
  EndSignInPage();
  if (redirect.kind == RedirectKind::kRefused) {
    OnSignInFailed(VkNotice(VkError(Kind::kSignInRefused, redirect.reason), "") + ".");
    return;
  }
  exchanging_ = true;
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([this, alive, secrets, endpoints = endpoints_, signIn,
               redirect](HttpExchanger& http) -> std::function<void()> {
    std::string notice;
    try {
      VkClient client(http, endpoints);
      const VkSession session =
          SignInToVk(client, *secrets, signIn, redirect, std::chrono::system_clock::now());
      std::vector<VkGroup> groups;
      std::string groupsNotice;
      try {
        groups = client.ManagedGroups(session.accessToken);
      } catch (const VkError& e) {
        groupsNotice = " Список сообществ не получен: " + VkNotice(e, "") + ".";
      }
      return [this, alive, userId = session.userId, groups, groupsNotice] {
        if (!alive.expired()) Guarded([&] { OnSignedIn(userId, groups, groupsNotice); })();
      };
    } catch (const VkError& e) {
      notice = VkNotice(e, "") + ".";
    } catch (const SecretStoreUnavailable& e) {
      notice = KeyringNotice(e, "вход во ВКонтакте не сохранён") + ".";
    } catch (const std::exception& e) {
      notice = UnexpectedFailureNotice("Вход во ВКонтакте не состоялся",
                                       "Нажмите «войти», чтобы попробовать ещё раз.", e);
    }
    return [this, alive, notice] {
      if (!alive.expired()) Guarded([&] { OnSignInFailed(notice); })();
    };
  });
}

void VkPublishing::EndSignInPage() {
  if (services_.signInPageDone) services_.signInPageDone();
}

void VkPublishing::OnSignedIn(std::int64_t userId, const std::vector<VkGroup>& groups,
                              const std::string& groupsNotice) {
  exchanging_ = false;
  // The same account keeps its wall; another starts on its own.
  if (!account_ || account_->userId != userId) account_ = KeptVkAccount{userId, {}, {}};
  signInNeeded_ = false;
  groups_ = groups;
  Keep();
  ShowPage();
  if (panel_)
    panel_->Tell("Вход выполнен: учётная запись ВКонтакте id" + std::to_string(userId) +
                 ". Выберите, где публиковать." + groupsNotice);
  ShowAccountsDialog();
  if (services_.historyChanged) services_.historyChanged();
}

void VkPublishing::OnSignInFailed(const std::string& notice) {
  exchanging_ = false;
  ShowPage();
  if (panel_) panel_->Tell(notice);
  ShowAccountsDialog();
}

void VkPublishing::OnTokenRefused(const std::string& notice) {
  signInNeeded_ = true;
  ShowPage();
  if (panel_) panel_->Tell(notice);
  if (services_.historyChanged) services_.historyChanged();
}

void VkPublishing::FetchWalls() {
  if (fetchingWalls_ || !account_ || !services_.secrets || AppId().empty()) return;
  fetchingWalls_ = true;
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([this, alive, secrets, endpoints = endpoints_, appId = AppId(),
               userId = account_->userId](HttpExchanger& http) -> std::function<void()> {
    std::string notice;
    bool refused = false;
    try {
      VkClient client(http, endpoints);
      // Renewed here, on the worker, when it is about to run out.
      const VkSession session =
          FreshVkSession(client, *secrets, appId, userId, std::chrono::system_clock::now());
      const std::vector<VkGroup> groups = client.ManagedGroups(session.accessToken);
      return [this, alive, groups] {
        if (alive.expired()) return;
        Guarded([&] {
          fetchingWalls_ = false;
          groups_ = groups;
          ShowPage();
        })();
      };
    } catch (const VkError& e) {
      refused = e.kind() == Kind::kSignInAgain || e.kind() == Kind::kNotSignedIn;
      notice = VkNotice(e, "") + ".";
    } catch (const SecretStoreUnavailable& e) {
      notice = KeyringNotice(e, "список сообществ ВКонтакте не получен") + ".";
    } catch (const std::exception& e) {
      notice = UnexpectedFailureNotice("Список сообществ ВКонтакте не получен",
                                       "Откройте «учётные записи» ещё раз.", e);
    }
    return [this, alive, notice, refused] {
      if (alive.expired()) return;
      Guarded([&] {
        fetchingWalls_ = false;
        if (refused)
          OnTokenRefused(notice);
        else if (panel_)
          panel_->Tell(notice);
      })();
    };
  });
}

void VkPublishing::OnWallChosen(int index) {
  const auto walls = Walls();
  if (!account_ || sending_ || index < 0 || index >= static_cast<int>(walls.size())) return;
  account_->wall = walls[index].first;
  account_->wallName.clear();
  for (const VkGroup& group : groups_)
    if (group.id == account_->wall.communityId) account_->wallName = group.name;
  Keep();
  if (panel_) panel_->Tell("Записи будут публиковаться на " + WallText() + ".");
  if (row_ && row_->IsShown() && !posted_) ShowContent();
  if (services_.historyChanged) services_.historyChanged();
}

void VkPublishing::Keep() {
  if (store_ && !store_->Save(account_))
    std::cerr << store_->SettingsFile() << ": the ВКонтакте account could not be saved\n";
}

void VkPublishing::SignOut() {
  if (!account_ || sending_) return;
  const std::int64_t userId = account_->userId;
  account_.reset();
  signInNeeded_ = false;
  groups_.clear();
  Keep();
  ShowPage();
  if (panel_) panel_->Tell("Вы вышли из ВКонтакте: ключи доступа удалены из связки ключей.");
  if (row_) row_->Hide();
  if (services_.historyChanged) services_.historyChanged();
  if (!services_.secrets) return;
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  ForgetSecret(
      worker_, alive_, [secrets, userId] { ForgetVkSession(*secrets, userId); },
      "Ключи доступа ВКонтакте", "ключи остались в ней",
      [this](const std::string& notice) {
        if (panel_) panel_->Tell(notice);
      });
}

// ---- the row and the post ----------------------------------------------------------

NetworkAccount VkPublishing::PostingAccount() const {
  return {endpoints_.api, VkAccountName(account_->userId, account_->wall), endpoints_.id, AppId()};
}

void VkPublishing::Tell(const std::string& text, bool accounts) {
  if (row_) row_->Tell(text, accounts);
}

void VkPublishing::ShowContent() {
  RowContent content;
  content.account =
      (account_ && account_->wall.communityId ? "Запись на " + WallText()
                                              : std::string("Запись на своей стене ВКонтакте")) +
      ", ровно такой текст:";
  content.text = post_.message;
  content.fits = post_.Fits();
  content.count = CountLine();
  content.card = "Ссылка прикреплена к записи: её карточку ВКонтакте нарисует сам по адресу " +
                 post_.link + ".";
  content.tooLong = VkNotice(VkError(Kind::kTooLong, ""), "") + ".";
  if (const auto written = writing_.Written())
    RowWriting::ShowWritten(content, *written, problems_);
  row_->ShowPost(content);
  writing_.Shown(content);
  row_->HideCaptcha();
  captchaSid_.clear();
  if (content.fits && !HistoryKept(services_.history)) Tell(kNoHistoryNotice);
  if (const auto posted = Published(texts_.url)) {
    posted_ = ShowPublishedInRow(*row_, posted);
    Tell("Уже опубликовано на " + WallText() + ": " + posted->link);
  }
}

bool VkPublishing::ShowInPublishing(const CatalogueService& service, const PostTexts& texts) {
  if (!Connected()) return false;
  if (!row_) {
    PostRowActions actions{Guarded([this] { Publish(); }), Guarded([this] {
                             if (service_ && services_.openSharePage)
                               services_.openSharePage(*service_);
                           }),
                           Guarded([this] { ShowAccountsDialog(); })};
    actions.openLink = services_.openInView;
    writing_.Allow(actions, Guarded([this](const std::string& text) { OnTextWritten(text); }),
                   Guarded([this] { OnTextReverted(); }));
    row_ = MakeRow(frame_, services_,
                   {kVkServiceId, "ВКонтакте", "VkRow",
                    "Страница «поделиться» ВКонтакте с этим текстом, как прежде"},
                   actions);
  }
  // While a post is under way the row stays with it.
  if (!sending_) {
    service_ = service;
    texts_ = texts;
    writing_.Load(texts_.url);
    MakePost();
    posted_ = false;
    ShowContent();
  }
  row_->Show();
  return true;
}

bool VkPublishing::CanPublish() const {
  return !sending_ && !posted_ && Connected() && service_ && post_.Fits() && problems_.empty() &&
         RowCanGo(row_);
}

std::string VkPublishing::CountLine() const {
  return "Знаков: " + std::to_string(post_.length) + " из " + std::to_string(kVkMessageLimit) +
         " (ВКонтакте не называет предела для записи; это предел программы).";
}

void VkPublishing::MakePost() {
  const Network& network = *NetworkOf(kVkServiceId);
  const auto written = writing_.Written();
  const NetworkPost made = written ? network.MakeEditedPost(*service_, texts_, *written)
                                   : network.MakePost(*service_, texts_);
  post_ = dynamic_cast<const VkOwnPost&>(*made.own).post;
  problems_ = made.problems;
}

// Only counting: each key makes the post anew on the GUI thread.
void VkPublishing::OnTextWritten(const std::string& text) {
  if (!service_ || !row_) return;
  writing_.Write(text, BuildVkPost(texts_).message);
  MakePost();
  writing_.ShowCount(*row_, CountLine(), problems_,
                     [this](const std::string& notice) { Tell(notice); });
}

void VkPublishing::OnTextReverted() {
  if (!service_ || !row_) return;
  writing_.Revert();
  MakePost();
  row_->Text()->ChangeValue(wxString::FromUTF8(post_.message));
  writing_.ShowCount(*row_, CountLine(), problems_,
                     [this](const std::string& notice) { Tell(notice); });
}

void VkPublishing::Publish() {
  if (sending_ || posted_ || !Connected() || !row_ || !service_) return;
  if (!post_.Fits()) {
    Tell(VkNotice(VkError(Kind::kTooLong, ""), "") + ".");
    return;
  }
  if (!problems_.empty()) {
    Tell(problems_.front());
    return;
  }
  std::optional<VkCaptchaAnswer> captcha;
  if (!captchaSid_.empty()) {
    const std::string answer = row_->CaptchaAnswer();
    if (answer.empty()) {
      Tell("Введите символы с картинки и нажмите «повторить».");
      return;
    }
    // The answer goes with one request only.
    captcha = VkCaptchaAnswer{std::exchange(captchaSid_, std::string()), answer};
    row_->HideCaptcha();
  }
  const Network& network = *NetworkOf(kVkServiceId);
  const NetworkAccount account = PostingAccount();
  const SendingPlan plan = PlanSending(services_.history, network, account, texts_.url, Now());
  // Kept before the request: a program that ends before the answer leaves
  // the post "sending", and the next try looks on the wall first.
  const auto written =
      WriteDownSendingTo(services_.history, network, account, texts_, plan.key, Now());
  if (!written) {
    Tell(kHistoryNotWrittenNotice);
    return;
  }
  const std::int64_t postId = *written;
  sending_ = true;
  row_->AllowPublishing(false);
  row_->ShowState(RowState::kSending);
  Tell("Отправляю запись во ВКонтакте…");

  const NetworkPost post = VkNetwork::AsNetworkPost(post_, texts_, captcha);
  std::shared_ptr<SecretStore> secrets = services_.secrets;
  std::weak_ptr<bool> alive = alive_;
  worker_.Run([this, alive, secrets, &network, account, post, key = plan.key, postId,
               wall = WallText()](HttpExchanger& http) -> std::function<void()> {
    const SendResult sent = SendPost(http, secrets.get(), network, account, post, key);
    const Failure failure = sent.published ? Failure{} : FailureOf(*sent.error, wall);
    std::optional<std::string> picture;
    if (!failure.captchaPicture.empty())
      picture = CaptchaPictureBytes(http, failure.captchaPicture);
    return [this, alive, &network, account, postId, key, sent, failure, picture] {
      if (alive.expired()) return;
      Guarded([&] {
        RecordSent(services_.history, network, account, postId, key, sent, failure.reason, Now());
        if (sent.published)
          OnPublished(*sent.published);
        else
          OnPublishFailed(failure.notice, failure.signInAgain, failure.captchaSid, picture);
      })();
    };
  });
}

void VkPublishing::OnPublished(const PublishedPost& published) {
  sending_ = false;
  posted_ = true;
  if (row_) {
    row_->AllowPublishing(false);
    row_->ShowState(RowState::kPosted, published.link, Now());
    Tell((published.found ? "Запись уже была на " : "Опубликовано на ") + WallText() + ": " +
         published.link);
  }
  if (services_.historyChanged) services_.historyChanged();
}

void VkPublishing::OnPublishFailed(const std::string& notice, bool signInAgain,
                                   const std::string& captchaSid,
                                   const std::optional<std::string>& captchaPicture) {
  sending_ = false;
  if (signInAgain) OnTokenRefused(notice);
  if (row_) {
    row_->AllowPublishing(true);
    row_->ShowState(RowState::kFailed);
    if (!captchaSid.empty()) {
      captchaSid_ = captchaSid;
      row_->AskCaptcha(captchaPicture ? ImageOf(*captchaPicture) : wxImage(),
                       "Символы с картинки ВКонтакте:");
    }
    Tell(notice, signInAgain);
  }
  if (services_.historyChanged) services_.historyChanged();
}

std::optional<ServiceOutcome> VkPublishing::Published(std::string_view url) const {
  if (!services_.history || !account_ || url.empty()) return std::nullopt;
  const auto latest = services_.history->LatestForAddress(url);
  const auto it = latest.find(kVkServiceId);
  if (it == latest.end() || it->second.state != OutcomeState::kPosted ||
      it->second.account != VkAccountName(account_->userId, account_->wall))
    return std::nullopt;
  return it->second;
}

}  // namespace quillbay
