#pragma once
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/browser_host.h"

class wxWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace quillbay {

class EarlyPicture;
struct StepCall;

struct PendingStep;
struct Popup;

// The embedded browser: WebKitGTK's view in a wx window. The engine is called
// directly for navigation decisions, script calls that work under a page's
// content security policy and report their errors, new windows that keep a
// form's POST body, and the "res:" scheme.
class WebKitBrowserHost : public BrowserHost {
 public:
  explicit WebKitBrowserHost(wxWindow* parent);
  ~WebKitBrowserHost() override;
  WebKitBrowserHost(const WebKitBrowserHost&) = delete;
  WebKitBrowserHost& operator=(const WebKitBrowserHost&) = delete;

  // The window to lay out, and the engine's own view.
  wxWindow* Control() const { return view_; }
  WebKitWebView* NativeView() const { return webView_; }

  void Navigate(const std::string& address) override;
  void WriteDocument(const std::string& html) override;
  void RunPageStep(const PageStep& step, PageStepDone done) override;
  std::uint64_t PageSerial() const override { return pageSerial_; }
  void SetBeforeNavigate(BeforeNavigateHandler handler) override;

  // The outcome of a script call: its result converted to text, or the
  // engine's error text.
  struct ScriptResult {
    bool failed = false;
    std::string text;
  };
  // Runs a function body in the program's own script world (it sees the
  // page's DOM, not the page's script globals) with `request` bound to the
  // given text. Returns at once; `done` is called from the event loop when
  // the page has answered, unless this host is gone by then.
  void CallScript(const std::string& body, const std::string& request,
                  std::function<void(const ScriptResult&)> done);

  // Where links with target "_blank" go (web and mail addresses only);
  // nowhere until set.
  void SetExternalLinkOpener(std::function<void(const std::string&)> opener);

  // A form with target "_blank" opens in a window of the program, which
  // keeps the form's POST body. Such windows follow the navigation rules of
  // the main view's frames and its link opener, are owned by the main
  // window, and go with this host at the latest. Called with the new
  // window's view.
  void SetPopupObserver(std::function<void(WebKitWebView*)> observer);

  // Navigations to `address` (bare, or with a query or fragment), from the
  // page, a frame, a redirect or a popup, are never loaded nor handed to
  // the desktop: `caught` gets the address, from the event loop. Each
  // network's sign-in has an address of its own: a second address is
  // caught beside the first, and the same address again replaces its
  // handler; "" catches nothing.
  void SetCaughtAddress(std::string address, std::function<void(const std::string&)> caught);

  // Paints the picture (a file's bytes) at x, y of the page until the next
  // page has been loaded and drawn (see EarlyPicture).
  void PaintPictureUntilNextPage(std::string_view encoded, int x, int y);

  // How long a fill step may go unanswered before it is dropped.
  void SetScriptTimeoutMs(int ms) { scriptTimeoutMs_ = ms; }

  // Called when a load of the page has finished (a failed load finishes
  // too), from within the engine's report.
  void SetLoadFinished(std::function<void()> handler) { loadFinished_ = std::move(handler); }

  // Loads finished (a failed load finishes too) since creation, and whether one is under way.
  int FinishedLoads() const { return finishedLoads_; }
  bool IsLoading() const;
  std::string CurrentUri() const;

  // Sends every request of the engine through an HTTP proxy (tests point real
  // service addresses at a local fixture server this way).
  static void UseHttpProxyForAllViews(const std::string& proxyUri);

  // Connected to WebKit's signals; public so the C callbacks can reach them.
  bool OnDecidePolicy(void* decision, int type);
  WebKitWebView* OnCreate(WebKitWebView* opener);
  bool OnPopupDecidePolicy(Popup* popup, void* decision, int type);
  // A popup whose page never showed (its load was refused or failed) goes.
  void ReleaseUnshown(Popup* popup);
  void OnPopupGone(Popup* popup);
  // The page's own windows still open.
  std::size_t PopupCount() const { return popups_.size(); }
  void OnLoadChanged(int loadEvent);  // -1: the load failed
  void OnUriChanged();
  void OnStepAnswered(const std::shared_ptr<PendingStep>& step, std::uint64_t serial,
                      PageStepAnswer answer);
  void DeliverAnswers();
  void SendStep(const std::string& body, std::unique_ptr<StepCall> call);

 private:
  bool DecideNavigation(void* decision);
  // The address is the caught one: handed on from the event loop, after the
  // load it ended.
  bool Catch(const std::string& address);
  void DeliverCaught(const std::string& address);
  bool DecideNewWindow(void* decision);
  // Calls the before-navigate handler; returns what it threw.
  std::exception_ptr Report(std::string address, bool& cancel);
  void ReportMainFrameLoad();
  bool AwaitsDecision(const std::string& address) const;
  // Another page: every step still waiting gets a dropped answer.
  void NewPage();
  // Hands `answer` to the step's callback from the event loop, not from
  // within the caller.
  void Answer(const std::shared_ptr<PendingStep>& step, PageStepAnswer answer);

  wxWindow* view_ = nullptr;
  WebKitWebView* webView_ = nullptr;
  BeforeNavigateHandler beforeNavigate_;
  std::function<void(const std::string&)> externalOpener_;
  std::function<void(WebKitWebView*)> popupObserver_;
  std::vector<std::unique_ptr<Popup>> popups_;
  std::function<void()> loadFinished_;
  // The caught addresses and who gets each.
  std::vector<std::pair<std::string, std::function<void(const std::string&)>>> caught_;
  // The handler of `address`, or null when it is not caught.
  const std::function<void(const std::string&)>* CaughtBy(const std::string& address) const;
  std::string caughtDuringLoad_;  // waits for the end of the load it ended
  std::unique_ptr<EarlyPicture> earlyPicture_;
  int pendingWrites_ = 0;
  std::deque<std::string> requested_;  // by Navigate, not yet asked about
  std::string reportedBeforeLoad_;     // reported at its decision, not again at its start
  // The main frame's load: under way before its commit, reported yet, and
  // the address on show.
  bool provisional_ = false;
  bool reportedThisLoad_ = false;
  std::string lastReported_;
  std::string committedUri_;
  int finishedLoads_ = 0;
  int scriptTimeoutMs_ = 10000;
  std::uint64_t pageSerial_ = 0;
  std::vector<std::shared_ptr<PendingStep>> pendingSteps_;
  std::deque<std::pair<PageStepDone, PageStepAnswer>> answers_;
  unsigned answerSource_ = 0;
  // Gone with the host: the engine's late callbacks find it expired.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillbay
