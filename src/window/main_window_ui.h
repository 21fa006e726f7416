#pragma once
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "adverts/advert_feed.h"
#include "browser/navigator.h"
#include "browser/webkit_browser_host_ui.h"
#include "common/link_opener.h"
#include "posting/network_part_ui.h"
#include "posting/publishing_window_ui.h"
#include "posting/scheduled_list_ui.h"
#include "profile/name_store.h"
#include "profile/post_draft_store.h"
#include "profile/preview_places.h"
#include "profile/service_choices_store.h"
#include "profile/user_profile.h"
#include "publishing/post_history.h"
#include "publishing/publishing_worker.h"
#include "services/bookmark_services.h"
#include "services/catalogue_reading.h"
#include "services/fill_command.h"
#include "services/post_round.h"
#include "services/service_lineup.h"
#include "services/share_address.h"
#include "teaching/teaching.h"
#include "widgets/scrolling_column_ui.h"

class wxTextCtrl;

namespace quillbay {

class AccountsDialog;
class BlogWatching;
class CommandRunner;
class DockSplitter;
class JournalWindow;
class SecretStore;
struct ServiceOutcome;
class FlatButton;
class TextLabel;
class NameDialog;
class PostReading;
class ScrollingColumn;
class ServicesDialog;
class TeachBar;
class TeachDialog;
class TeachingSession;
class WindowDueSending;

// What the main window works with from outside: the real program passes the
// settings file, libcurl and the desktop; tests pass temporary folders and
// local servers.
struct MainWindowServices {
  NameStore& nameStore;
  FeedTimeLimits feedLimits;
  std::string feedUrl;
  LinkOpener& opener;
  std::string programPath;
  std::string authorBlogAddress;
  // Where the four texts and the marks are kept; none: they are not kept.
  PostDraftStore* drafts = nullptr;
  // Which services are hidden and the user's server for share templates
  // that need one; none: not kept.
  ServiceChoicesStore* serviceChoices = nullptr;
  // The user's services catalogue; "": only the shipped one.
  std::string servicesFile = {};
  // Shows a folder in the desktop's file manager; none: nothing happens.
  std::function<void(const std::string& folder)> folderOpener = {};
  // The settings file the networks keep their accounts in; none: not kept.
  std::optional<std::string> accountsFile = {};
  // The accounts' secrets; none: no account can be connected. Shared with
  // the jobs on worker threads, which may outlive the window and the
  // application object.
  std::shared_ptr<SecretStore> secrets = {};
  // The history of posts; "": not kept.
  std::string historyFile = {};
  // A network's API address by its service id; absent: the network's own.
  // Tests give servers of their own.
  std::map<std::string, std::string, std::less<>> networkApis = {};
  // Where the publishing window was left; none: for this run only.
  PreviewPlaceStore* previewPlaces = nullptr;
  // Runs systemctl for the scheduled posts' user timer; none: the timer is
  // left alone (tests never touch this machine's user manager).
  std::shared_ptr<CommandRunner> unitCommands = {};
  // Seconds since 1970 UTC for the scheduled posts; none: the system's.
  std::function<std::int64_t()> wallClock = {};
  // How long after a new entry is found the program announces it itself,
  // for every network instead of the user's minutes; none: the user's.
  std::optional<std::chrono::seconds> announcingDelay = {};
};

// A rectangle painted by the panel it lies on (no window of its own).
struct Shape {
  wxRect bounds;
  wxColour fill;
  bool rounded = false;
  bool visible = true;
};

// The main window's controls under the names of what they are. Each also
// carries a window name (`GetName()`), kept from the stored layout, by which
// the layout tables find it.
struct MainWindowControls {
  wxPanel* topStrip = nullptr;       // the sponsor line's strip
  wxPanel* topLinksPanel = nullptr;  // its left end with "о программе" and "мое имя"
  wxPanel* clientPanel = nullptr;    // everything below the top strip
  wxPanel* topMargin = nullptr;
  wxPanel* leftMargin = nullptr;
  wxPanel* rightMargin = nullptr;
  ScrollingColumn* serviceColumn = nullptr;  // the logo buttons; scrolls
  wxPanel* bottomPanel = nullptr;            // the links, the four fields and the fill button
  wxPanel* creditPanel = nullptr;            // the credit line at the bottom panel's right
  DockSplitter* serviceColumnSplitter = nullptr;
  DockSplitter* bottomPanelSplitter = nullptr;
  TextLabel* sponsorHeading = nullptr;
  TextLabel* sponsorLink = nullptr;  // the advert line, fed by the advert feed
  TextLabel* aboutLink = nullptr;
  TextLabel* myNameLink = nullptr;
  TextLabel* authorBlogLink = nullptr;
  TextLabel* writeLink = nullptr;
  TextLabel* newVersionLink = nullptr;
  TextLabel* bloggerOfferLink = nullptr;
  TextLabel* advertisingLink = nullptr;
  TextLabel* greeting = nullptr;
  TextLabel* urlCaption = nullptr;
  TextLabel* titleCaption = nullptr;
  TextLabel* descriptionCaption = nullptr;
  TextLabel* tagsCaption = nullptr;
  wxTextCtrl* urlField = nullptr;
  wxTextCtrl* titleField = nullptr;
  wxTextCtrl* descriptionField = nullptr;
  wxTextCtrl* tagsField = nullptr;
  FlatButton* fillButton = nullptr;
  FlatButton* publishButton = nullptr;  // "публикация", beside the fill button
  // One per service, in catalogue order.
  std::array<FlatButton*, kServiceCount> serviceButtons{};
  // One per service of the services catalogue, in its order, below the
  // thirteen.
  std::vector<FlatButton*> catalogueServiceButtons;
  // "сервисы" at the end of the column: the dialog that shows and hides them.
  FlatButton* servicesButton = nullptr;
  // Above the page while the program is taught a service's form.
  TeachBar* teachBar = nullptr;
};

// The main window. It creates the controls from the layout tables and wires
// their events to the parts that own the program's state: the navigator
// (navigation and built-in pages), the profile (the name), the advert feed,
// the fill command and the round through the services.
class MainWindow : public wxFrame, public PreviewOwner {
 public:
  explicit MainWindow(MainWindowServices services);
  ~MainWindow() override;

  // The four fields' rectangle on the screen, which the publishing window
  // leaves uncovered.
  wxRect FieldsScreenRect() const override;
  wxRect ColumnScreenRect() const override;
  const PreviewPlaceStore* PreviewPlaces() const override { return services_.previewPlaces; }

  // The name dialog, created by the program entry after this window.
  void SetNameDialog(NameDialog* dialog) { nameDialog_ = dialog; }

  // Start-up: asks for a missing name, sizes the window, loads the advert
  // feed and opens the start page, then calls `ready` (which displays the
  // window). Returns once the feed's request is under way; the rest follows
  // from the event loop when it has answered.
  void StartUp(std::function<void()> ready = {});
  bool StartedUp() const { return startedUp_; }
  // Centres the window on the primary screen with its new size.
  void CentreOnPrimaryScreen();

  const MainWindowControls& Controls() const { return ui_; }
  FlatButton* ServiceButton(std::size_t index) const { return ui_.serviceButtons[index]; }
  // The button of any service of the column, by id.
  FlatButton* ServiceButton(std::string_view serviceId) const;
  TextLabel* LabelByName(std::string_view name) const;
  wxWindow* InputBlockControl(std::string_view name) const;
  // The yellow patch behind the "реклама" link while the pointer is over it.
  const Shape& AdvertHighlight() const { return advertHighlight_; }

  WebKitBrowserHost& Browser() { return *browser_; }
  const Navigator& Navigation() const { return *navigator_; }
  const UserProfile& Profile() const { return profile_; }
  UserProfile& Profile() { return profile_; }
  AdvertFeed& Adverts() { return *adverts_; }
  const PostRound& Round() const { return round_; }
  const ServiceLineup& Lineup() const { return *lineup_; }
  const std::string& ShareServer() const { return choices_.shareServer; }
  ServicesDialog* ServicesDialogWindow() const { return servicesDialog_; }
  bool FillRunning() const { return fill_.Running(); }
  const FillCommand& Fill() const { return fill_; }
  bool IntroPending() const { return introTimer_.IsRunning(); }
  bool Teaching() const;
  TeachDialog* TeachDialogWindow() const { return teachDialog_.get(); }
  // The post's texts taken from its page, and the blog's latest posts.
  PostReading& PageReading() const { return *postReading_; }
  // "следить за блогом": the feed's watch and its notifications.
  BlogWatching& Watching() const { return *blogWatching_; }
  // The scheduled posts sent while the window is open.
  WindowDueSending& DueSending() const { return *dueSending_; }
  // The parts of the networks that post through their APIs, in the
  // column's order.
  const std::vector<std::unique_ptr<NetworkPart>>& Networks() const { return networks_; }
  // The network's part of that type (the window never asks it by name).
  template <class Part>
  Part& Network() const {
    for (const auto& network : networks_)
      if (auto* part = dynamic_cast<Part*>(network.get())) return *part;
    throw std::logic_error("no such network");
  }
  // "публикация", made on first use; null until then.
  PublishingWindow* Publishing() const { return publishingWindow_; }
  // "публикация" with a row for every connected network made from the four
  // texts, at the row of `networkId` ("": the first).
  void OpenPublishing(std::string_view networkId = {});
  // "учётные записи": made on first use with a page for every network.
  AccountsDialog* AccountsWindow();
  // "журнал": made on first use, and shown.
  JournalWindow* Journal();
  void ShowJournal();
  // The journal's "повторить": "публикация" at the network's row with the
  // post's texts, and that row sent.
  void RetryFromJournal(const PostTexts& texts, const std::string& service);
  // The headless sender's timer set anew for what the history holds (a post
  // scheduled, cancelled or sent); what failed is said in "публикация".
  void RenewSendingTimer();
  // The journal's "запланированные": the program's from the history, the
  // servers' from the networks that keep them.
  ScheduledListActions ScheduledActions();
  // "учётные записи" from the menu or "сервисы": at the page of the first
  // network not connected yet, or the first's when all are.
  void ShowAccountsDialog();

  // What the controls do; each handler is one call into the part concerned.
  void OpenService(std::string_view serviceId);
  void OnFillClicked();
  void ShowServicesDialog();
  void SetServiceShown(const std::string& serviceId, bool shown);
  // The server applies at once; the settings file is written by
  // KeepTypedChoices.
  bool SetShareServer(const std::string& instance);
  // The blog of "последние записи" ("": the site of the first post read);
  // kept as the server is.
  bool SetBlogAddress(const std::string& address);
  // Writes the choices typed into the services dialog's fields, if any are
  // not kept yet.
  void KeepTypedChoices();
  // Moves a service one place up (-1) or down (+1) in the column; false when
  // it is at that end.
  bool MoveService(const std::string& serviceId, int step);
  // The column in the catalogue's order again.
  void RestoreServiceOrder();
  void OpenServicesFolder();
  // "научить": the page on show teaches the program a service's form.
  void StartTeaching();
  // The page to teach on, typed in the bar when no web page was on show.
  void OpenTeachingPage();
  void SkipTaughtField();
  void CancelTeaching();
  void FollowLink(TextLabel* link);
  void OnIntroTimer();

 private:
  class AdvertLabelOnWindow;

  void CreateTopStrip(wxWindow* parent);
  void CreateClientPanel(wxWindow* parent);
  void LoadServices();
  void CreateServiceColumn();
  void CreateCatalogueServiceButtons();
  FlatButton* CreateCatalogueServiceButton(const CatalogueService& service);
  // A column button's click and wheel; a catalogue service's tooltip and
  // menu command.
  void WireColumnButton(FlatButton* button);
  void WireCatalogueServiceKeys(std::size_t index);
  void LayOutServiceColumn();
  void ScrollToButton(FlatButton* button);
  void CreateLabels();
  void CreateBottomPanel();
  void WireHandlers();
  void WireKeyboard();
  std::vector<TextLabel*> MenuLinks() const;
  void ShowCommandMenu();
  // Runs `task` from the event loop, after the handler now running.
  void Later(std::function<void()> task);

  void OnClose(wxCloseEvent& event);
  void OnLinkHover(TextLabel* link, bool pointerOver);
  void OnSponsorLinkHover(bool pointerOver);
  void OnUrlEdited();
  void OnCharHook(wxKeyEvent& event);  // F3: the next service without a mark
  void OnPageLoaded();
  void MoveFocusOnEnter(wxKeyEvent& event, wxWindow* next);
  void PaintBottomPanel(wxPaintEvent& event);
  void LayOutDockedInBottomPanel();
  void OpenNextService();
  void OpenCatalogueService(const CatalogueService& service);
  // The share page with the current texts, as a share service opens.
  void OpenSharePage(const CatalogueService& service);
  // The services dialog's fields gave up the keyboard, or it closed.
  void OnServicesFieldsLeft();
  // The entry as the user's share server counts it, once its figures are
  // known.
  CatalogueService AtShareServer(const CatalogueService& service);
  // A post's outcome went into the history: the ticks follow it.
  void OnHistoryChanged();
  // The round marks a network's service when the history has its post of
  // the address.
  void MarkPublished();
  // The post of the address published to the service through its network's
  // API, from the history; none for other services.
  std::optional<ServiceOutcome> Published(std::string_view serviceId, std::string_view url) const;
  // The publishing window at the row of the service's network when its
  // account is connected; false otherwise, and for services without an API.
  bool OpenPublishingAt(const CatalogueService& service);
  PublishingWindow* PublishingWindowMade();
  std::vector<NetworkPart*> PartsInColumnOrder() const;
  // The round's services that need the browser, as the column shows them.
  void ShowRoundServices();
  // The history of posts and the parts that post through the networks' APIs.
  void CreatePublishing();
  // "следить за блогом" (main_window_watching_ui.cpp): the watch, turned on
  // or off in "сервисы", offered once when a blog's address is first given.
  void CreateWatching();
  void SetWatching(bool on);
  void OfferWatching();
  void ShowWatchingInDialog();
  // The scheduled posts sent from the window (main_window_due_ui.cpp), and
  // the blog's new entries announced by the program itself where the user
  // turned that on in the network's page of "учётные записи".
  void CreateDueSending();
  void AddSelfAnnouncing(AccountsDialog& dialog, std::string_view network);
  void AnnounceByItself(const std::vector<PostTexts>& entries);
  // A close asked for while rows are sending: the windows go, and the close
  // follows once every row has its answer, or after kCloseWait. False when
  // nothing is sending (or the close cannot wait): close now.
  bool PutOffCloseForSending(wxCloseEvent& event);
  bool AnySending() const;
  NetworkPart* NetworkOf(std::string_view serviceId) const;
  // A server's sign-in page in the view, and back to what it showed.
  void OpenSignInPage(const std::string& address);
  void LeaveSignInPage();
  // Hands a mail (or other non-web) address to the desktop; false when it
  // was not taken.
  bool HandOff(const std::string& address);
  void HideTeachBar();
  PostTexts CurrentTexts() const;
  std::vector<std::string> ColumnIds() const;
  void KeepServiceChoices();
  // Starts a fill; false when one is running already.
  bool StartFill();
  void OnFillEnded(const std::vector<std::size_t>& filled);
  void ShowMarks();
  void OnTaught(const TeachingRound& round);
  // Adds the service to the user's catalogue and its button to the column;
  // false, with a notice, when it could not be saved.
  bool SaveTaughtService(const CatalogueService& service);
  void RestorePost();
  void KeepPost();

  MainWindowServices services_;
  MainWindowControls ui_;
  Shape leftBand_;
  Shape advertHighlight_;
  UserProfile profile_;
  std::unique_ptr<WebKitBrowserHost> browser_;
  std::unique_ptr<Navigator> navigator_;
  std::unique_ptr<AdvertLabelOnWindow> advertLabel_;
  std::unique_ptr<AdvertFeed> adverts_;
  FillCommand fill_;
  PostRound round_;  // the marks of the services filled for the URL field's address
  std::unique_ptr<ServiceLineup> lineup_;  // every service of the column, shown or hidden
  std::optional<CatalogueFailure> catalogueFailure_;  // the user's file, told at start-up
  ServiceChoices choices_;
  bool typedChoicesUnkept_ = false;  // a field of the services dialog was typed into
  ServicesDialog* servicesDialog_ = nullptr;
  std::unique_ptr<TeachingSession> teaching_;
  // Cleared by wx when the dialog goes, whether it closes itself or goes
  // with this window.
  wxWeakRef<TeachDialog> teachDialog_;
  wxTimer introTimer_;
  // A text written for a network is kept a moment after its last key, not
  // with each key: every save writes the settings file through to the disk.
  wxTimer keepPostTimer_;
  NameDialog* nameDialog_ = nullptr;
  bool startedUp_ = false;
  // Asked for while a fill ran: they follow when it has ended.
  bool fillAfterLoad_ = false;         // the awaited page of the next-service key loaded
  bool nextServiceAfterFill_ = false;  // the next-service key
  bool teachAfterLoad_ = false;        // the page typed in the teaching bar is on its way
  std::unique_ptr<PostReading> postReading_;
  std::unique_ptr<PostHistory> history_;  // outlives the networks' parts
  std::vector<std::unique_ptr<NetworkPart>> networks_;
  std::unique_ptr<BlogWatching> blogWatching_;    // reads the history, so goes before it
  std::unique_ptr<WindowDueSending> dueSending_;  // so does this
  wxWeakRef<AccountsDialog> accountsDialog_;
  wxWeakRef<JournalWindow> journal_;
  wxWeakRef<PublishingWindow> publishingWindow_;
  // Runs systemctl for the sender's timer, one call after another.
  std::unique_ptr<PublishingWorker> timerWorker_;
  wxTimer closeWait_;  // ticks while a close waits for the rows sending
  std::chrono::steady_clock::time_point closeBy_;
  // The web page the view showed before a sign-in page; "": the start page.
  std::string beforeSignIn_;
  bool signInPageShown_ = false;
};

}  // namespace quillbay
