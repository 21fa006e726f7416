#pragma once
#include <wx/frame.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posting/accounts_dialog_ui.h"
#include "posting/post_row_ui.h"
#include "publishing/network.h"
#include "publishing/post_history.h"
#include "publishing/post_pictures.h"
#include "publishing/scheduled_posts.h"
#include "publishing/secret_store.h"
#include "services/catalogue_service.h"
#include "services/share_address.h"

namespace quillbay {

class PublishingWindow;

// What the window lends every network's part: the real program passes the
// settings file, the desktop's keyring, the history in the user's data
// folder and its own view; tests pass temporary ones and servers of their
// own.
struct NetworkPartServices {
  // The file the networks keep their accounts in; none: no account is kept
  // between starts.
  std::optional<std::string> settingsFile = {};
  std::shared_ptr<SecretStore> secrets = {};  // none: no account can be connected
  PostHistory* history = nullptr;             // one for every network
  // A network's API address by its service id; absent: the network's own.
  // Tests give servers of their own.
  std::map<std::string, std::string, std::less<>> apis = {};
  // The service's share page with the window's texts, as without an account.
  std::function<void(const CatalogueService& service)> openSharePage = {};
  // A web address shown in the program's view.
  std::function<void(const std::string& address)> openInView = {};
  // A server's sign-in page in the view, and back to what the view showed.
  std::function<void(const std::string& address)> openSignInPage = {};
  std::function<void()> signInPageDone = {};
  // Addresses the view is sent to that start with `prefix` go to `caught`
  // instead of loading.
  std::function<void(std::string prefix, std::function<void(const std::string&)> caught)>
      catchAddress = {};
  // The user's server for share templates that need one, as typed in
  // "сервисы".
  std::function<std::string()> shareServer = {};
  // An outcome of a post went into the history: the ticks are shown anew.
  std::function<void()> historyChanged = {};
  // The service of the window's catalogue (shipped or the user's) with this
  // id; none: the shipped catalogue's.
  std::function<std::optional<CatalogueService>(std::string_view id)> catalogueService = {};
  // The window's "учётные записи", made on first use with every network's
  // page; none: the part makes a dialog of its own.
  std::function<AccountsDialog*()> accountsDialog = {};
  // A post was scheduled in the history: the headless sender's timer is set
  // anew for what it now holds.
  std::function<void()> scheduledChanged = {};
  // The window's "публикация", where the part's row goes, made on first use;
  // none: the part makes one of its own.
  std::function<PublishingWindow*()> publishingWindow = {};
  // The text the user wrote for a network in place of its template for the
  // post of `url`, kept with the draft while the URL field holds that
  // address; nullopt: the template's, or another post's row (the journal's
  // "повторить"). None: nothing is kept, and the row's text cannot be
  // changed.
  std::function<std::optional<std::string>(std::string_view id, std::string_view url)> editedText =
      {};
  // Keeps (nullopt: forgets) the network's written text for the post of
  // `url`, when that is the draft's post.
  std::function<void(std::string_view id, std::string_view url, std::optional<std::string> text)>
      keepEditedText = {};
  // The posts' card pictures, fetched once per post for every network; none:
  // each part fetches its own.
  std::shared_ptr<PostPictures> pictures = {};
  // The pictures chosen for a network's post of `url` (RowPicturesText),
  // kept with the draft as the written texts are; none: nothing is kept.
  std::function<std::optional<std::string>(std::string_view id, std::string_view url)>
      chosenPictures = {};
  std::function<void(std::string_view id, std::string_view url, std::optional<std::string> kept)>
      keepChosenPictures = {};
};

// "опубликовать в…": the time chosen (seconds since 1970, UTC, after now)
// and what is done when nothing could send it then.
// Said by a row asked to keep for later a post with pictures or as a
// thread, which only go at once.
inline constexpr const char* kNotKeptWithPicturesNotice =
    "Пост с картинками или цепочкой пока нельзя запланировать: опубликуйте его сейчас или уберите "
    "картинки и цепочку.";

struct ScheduleChoice {
  std::int64_t due = 0;
  LateSending late = LateSending::kAsk;
};

// A post the network's server keeps for a time.
struct ServerScheduledPost {
  std::string id;
  std::int64_t due = 0;  // seconds since 1970, UTC
  std::string text;
};
// The answer of a call about them, on the GUI thread: "" when it went,
// otherwise what the user is told.
using ServerScheduledListed =
    std::function<void(std::vector<ServerScheduledPost> posts, std::string failure)>;
using ServerScheduledDone = std::function<void(const std::string& failure)>;

// A network that posts through its API, as the window sees it: the window
// holds one per network, in the column's order, and asks each the same
// questions without knowing which network it is.
class NetworkPart {
 public:
  virtual ~NetworkPart() = default;

  // The network's service in the catalogue, and its name for people.
  virtual std::string_view Id() const = 0;
  virtual std::string_view Name() const = 0;

  // An account is connected, as far as is known: the service's button opens
  // the publishing window at the network's row.
  virtual bool Connected() const = 0;
  // The network's page in "учётные записи", made in `dialog`, and the dialog
  // at that page.
  virtual void AddAccountPage(AccountsDialog& dialog) = 0;
  virtual void ShowAccountsDialog() = 0;
  // The connected account as a post is sent under it, for the posts the
  // program sends by itself; none without one.
  virtual std::optional<NetworkAccount> SendingAccount() const = 0;

  // With an account connected: the network's row in the publishing window
  // made or shown anew for the post made from `texts` with the service's
  // template (a row that is sending is left as it is). False without an
  // account: the caller opens the share page.
  virtual bool ShowInPublishing(const CatalogueService& service, const PostTexts& texts) = 0;
  // The row can go: ticked, within the limits, not sending, not published.
  virtual bool CanPublish() const = 0;
  // The row's post started on the part's worker; returns at once.
  virtual void Publish() = 0;
  virtual bool Sending() const = 0;
  // The row's post kept for `choice.due` instead of sent now: by the
  // network's server where it keeps posts for a time, otherwise in the
  // history for the program to send. False when nothing was scheduled (the
  // row says why).
  virtual bool CanSchedule() const { return false; }
  // The posts the network's server keeps for a time, listed, moved and
  // cancelled there on the part's worker. False: it keeps none (or no
  // account is connected), and `done` is not called.
  virtual bool ListServerScheduled(ServerScheduledListed done) {
    (void)done;
    return false;
  }
  virtual void MoveServerScheduled(const std::string& id, std::int64_t due,
                                   ServerScheduledDone done) {
    (void)id;
    (void)due;
    done("Эта сеть не хранит запланированных постов.");
  }
  virtual void CancelServerScheduled(const std::string& id, ServerScheduledDone done) {
    (void)id;
    done("Эта сеть не хранит запланированных постов.");
  }
  virtual bool Schedule(const ScheduleChoice& choice) {
    (void)choice;
    return false;
  }
  // The published post of this address, from the history.
  virtual std::optional<ServiceOutcome> Published(std::string_view url) const = 0;

  // A share template as the user's share server counts it, for a template
  // the network's server sets figures of; others as they are.
  virtual CatalogueService AtShareServer(const CatalogueService& service,
                                         const std::string& server) {
    (void)server;
    return service;
  }
  // The user's share server was typed in full.
  virtual void ShareServerGiven(const std::string& server) { (void)server; }
};

// "учётные записи" at the part's page (`page`, null until the part has made
// it): the window's dialog, or, without one, the dialog the page is in or a
// new one over `frame`.
void ShowAccountPage(wxFrame* frame, const NetworkPartServices& services, NetworkPart& part,
                     const std::function<wxWindow*()>& page);

// The part's row, made in the window's "публикация" (or, without one, in a
// window of the part's own over `frame`).
PostRow* MakeRow(wxFrame* frame, const NetworkPartServices& services, const RowLook& look,
                 PostRowActions actions);

// Whether the row can go for a part that is neither sending nor posted.
bool RowCanGo(const PostRow* row);

// The row shown as published when the history has the post of its address.
// True when it did.
bool ShowPublishedInRow(PostRow& row, const std::optional<ServiceOutcome>& posted);

// The history of posts every network writes to and the ticks are read from:
// the file, or, when none is given or it cannot be opened, one in memory, so
// that the run still remembers what it sent (a lost answer and the press
// after it go under one key). A file that could not be read is set aside and
// said so once the window's start-up has gone on. Never null.
std::unique_ptr<PostHistory> OpenSharedHistory(const std::string& historyFile);

}  // namespace quillbay
