#include "browser/webkit_browser_host_ui.h"

#include <webkit2/webkit2.h>
#include <wx/nativewin.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "browser/early_picture_ui.h"
#include "browser/engine_settings_ui.h"
#include "browser/navigation_interception.h"
#include "browser/program_fonts_ui.h"
#include "browser/web_context_ui.h"
#include "common/failure_report.h"
#include "common/product.h"
#include "common/start_trace.h"

namespace quillbay {

// A page's own new window: the window holds its view; the host holds both
// until the window goes.
struct Popup {
  WebKitBrowserHost* host;
  GtkWidget* window;
  WebKitWebView* view;
  bool shown = false;
};

// A fill step sent to the page and not yet answered.
struct PendingStep {
  PageStepDone done;
  guint timer = 0;  // the time limit
};

namespace {

// Written pages are loaded with this base address. A relative link "P2" in
// one resolves to kWrittenPageBase + "P2" and is reported as "about:blankP2",
// the form the navigation rules expect, whatever page was on show before.
constexpr const char* kWrittenPageBase = "res:///quillbay-written-page/";

// The script world of the program: it shares the page's DOM but not the
// page's own script globals, so a page cannot replace what the calls use.
constexpr const char* kScriptWorld = "quillbay";

// The program's own requests remembered until the engine asks about them.
constexpr std::size_t kRememberedRequests = 8;

// An address in one form whatever the engine encoded: it reports the
// program's requests with spaces and non-ASCII letters percent-encoded.
std::string Unescaped(const std::string& address) {
  std::unique_ptr<char, decltype(&g_free)> plain(g_uri_unescape_string(address.c_str(), nullptr),
                                                 &g_free);
  return plain ? plain.get() : address;
}

// The form in which the navigation rules expect an address.
std::string ReportedForm(const std::string& address) {
  if (address.starts_with(kWrittenPageBase))
    return "about:blank" + address.substr(std::strlen(kWrittenPageBase));
  return address;
}

extern "C" {

gboolean OnDecidePolicyThunk(WebKitWebView*, WebKitPolicyDecision* decision,
                             WebKitPolicyDecisionType type, gpointer self) {
  return static_cast<WebKitBrowserHost*>(self)->OnDecidePolicy(decision, type) ? TRUE : FALSE;
}

GtkWidget* OnCreateThunk(WebKitWebView* view, WebKitNavigationAction*, gpointer self) {
  return GTK_WIDGET(static_cast<WebKitBrowserHost*>(self)->OnCreate(view));
}

void OnLoadChangedThunk(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  static_cast<WebKitBrowserHost*>(self)->OnLoadChanged(event);
}

void OnUriChangedThunk(WebKitWebView*, GParamSpec*, gpointer self) {
  static_cast<WebKitBrowserHost*>(self)->OnUriChanged();
}

gboolean OnLoadFailedThunk(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self) {
  static_cast<WebKitBrowserHost*>(self)->OnLoadChanged(-1);
  return FALSE;  // the engine's own error page
}

void OnPopupReadyToShow(WebKitWebView*, gpointer popup) {
  static_cast<Popup*>(popup)->shown = true;
  gtk_widget_show_all(static_cast<Popup*>(popup)->window);
}

void OnPopupClose(WebKitWebView*, gpointer popup) {
  gtk_widget_destroy(static_cast<Popup*>(popup)->window);
}

gboolean OnPopupDecidePolicyThunk(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer popup) {
  auto* p = static_cast<Popup*>(popup);
  return p->host->OnPopupDecidePolicy(p, decision, type) ? TRUE : FALSE;
}

GtkWidget* OnPopupCreate(WebKitWebView* view, WebKitNavigationAction*, gpointer popup) {
  return GTK_WIDGET(static_cast<Popup*>(popup)->host->OnCreate(view));
}

gboolean OnPopupLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer popup) {
  static_cast<Popup*>(popup)->host->ReleaseUnshown(static_cast<Popup*>(popup));
  return FALSE;
}

void OnPopupDestroyed(GtkWidget*, gpointer popup) {
  static_cast<Popup*>(popup)->host->OnPopupGone(static_cast<Popup*>(popup));
}

gboolean OnReleaseDue(gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
  g_object_unref(window);
  return G_SOURCE_REMOVE;
}

}  // extern "C"

// A general script call: its callback, kept until the engine answers.
struct ScriptCall {
  std::weak_ptr<bool> hostAlive;
  std::function<void(const WebKitBrowserHost::ScriptResult&)> done;
};

// The call's outcome; its result as text only when `asText` or a string (a
// step's answer is read property by property).
WebKitBrowserHost::ScriptResult FinishCall(GObject* source, GAsyncResult* result, JSCValue** value,
                                           bool asText = true) {
  WebKitBrowserHost::ScriptResult outcome;
  GError* error = nullptr;
  *value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result,
                                                                 &error);
  if (error) {
    outcome.failed = true;
    outcome.text = error->message ? error->message : "script failed";
    g_error_free(error);
  } else if (*value && !jsc_value_is_undefined(*value) && !jsc_value_is_null(*value) &&
             (asText || jsc_value_is_string(*value))) {
    char* text = jsc_value_to_string(*value);
    outcome.text = text ? text : "";
    g_free(text);
  }
  return outcome;
}

extern "C" void OnScriptFinished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
  JSCValue* value = nullptr;
  const WebKitBrowserHost::ScriptResult outcome = FinishCall(source, result, &value);
  if (value) g_object_unref(value);
  if (call->hostAlive.expired() || !call->done) return;
  try {
    call->done(outcome);
  } catch (...) {
    ReportFailure(std::current_exception());
  }
}

}  // namespace

// A fill step on its way: the host's record and the engine's callback share
// it; whichever comes first (the answer, another page, the time limit) ends it.
struct StepCall {
  std::weak_ptr<bool> hostAlive;
  WebKitBrowserHost* host;
  std::weak_ptr<PendingStep> step;
  std::uint64_t serial;
  std::string request;  // kept for a document without the step function
};

namespace {

std::string PropertyText(JSCValue* object, const char* name) {
  JSCValue* property = jsc_value_object_get_property(object, name);
  std::string text;
  if (property && !jsc_value_is_undefined(property) && !jsc_value_is_null(property)) {
    char* chars = jsc_value_to_string(property);
    text = chars ? chars : "";
    g_free(chars);
  }
  if (property) g_object_unref(property);
  return text;
}

// The problems the step script reports: {op: index, kind: name} each; an
// entry it would not write is passed over.
std::vector<PageProblem> ProblemsOf(JSCValue* answer) {
  std::vector<PageProblem> problems;
  JSCValue* list = jsc_value_object_get_property(answer, "problems");
  if (list && jsc_value_is_array(list)) {
    JSCValue* length = jsc_value_object_get_property(list, "length");
    const int count = length && jsc_value_is_number(length) ? jsc_value_to_int32(length) : 0;
    if (length) g_object_unref(length);
    for (int i = 0; i < count; ++i) {
      JSCValue* entry = jsc_value_object_get_property_at_index(list, static_cast<guint>(i));
      JSCValue* op = entry && jsc_value_is_object(entry)
                         ? jsc_value_object_get_property(entry, "op")
                         : nullptr;
      const auto kind = entry && jsc_value_is_object(entry)
                            ? PageProblemKindNamed(PropertyText(entry, "kind"))
                            : std::nullopt;
      if (op && jsc_value_is_number(op) && jsc_value_to_int32(op) >= 0 && kind)
        problems.push_back({static_cast<std::size_t>(jsc_value_to_int32(op)), *kind});
      if (op) g_object_unref(op);
      if (entry) g_object_unref(entry);
    }
  }
  if (list) g_object_unref(list);
  return problems;
}

extern "C" void OnStepFinished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<StepCall> call(static_cast<StepCall*>(data));
  JSCValue* value = nullptr;
  const WebKitBrowserHost::ScriptResult outcome = FinishCall(source, result, &value, false);
  if (!outcome.failed && value && jsc_value_is_string(value) &&
      outcome.text == kStepScriptMissing) {
    g_object_unref(value);
    if (call->hostAlive.expired()) return;
    call->host->SendStep(PageStepScript(), std::move(call));
    return;
  }
  PageStepAnswer answer;
  if (outcome.failed) {
    answer.failure = outcome.text;
  } else if (value && jsc_value_is_object(value)) {
    JSCValue* done = jsc_value_object_get_property(value, "done");
    answer.done = done && jsc_value_is_number(done)
                      ? static_cast<std::size_t>(std::max(0, jsc_value_to_int32(done)))
                      : 0;
    if (done) g_object_unref(done);
    answer.failure = PropertyText(value, "failure");
    answer.problems = ProblemsOf(value);
  } else {
    answer.failure = "the step script gave no answer";
  }
  if (value) g_object_unref(value);
  const std::shared_ptr<PendingStep> step = call->step.lock();
  if (call->hostAlive.expired() || !step) return;
  call->host->OnStepAnswered(step, call->serial, std::move(answer));
}

extern "C" gboolean OnAnswersDue(gpointer host) {
  static_cast<WebKitBrowserHost*>(host)->DeliverAnswers();
  return G_SOURCE_REMOVE;
}

}  // namespace

WebKitBrowserHost::WebKitBrowserHost(wxWindow* parent) {
  // The engine's view, wrapped as a wx window. wxWebView is not used: its
  // own handlers of the engine's signals (and the helper it loads into the
  // web process) keep links and forms with target "_blank" from ever asking
  // for a new window, and every decision it makes is made here anyway.
  webView_ = NewWebViewWithProgramSettings(ProgramWebContext());
  // Keep the engine's view alive until this object has let go of it, even if
  // the window is destroyed first.
  g_object_ref_sink(webView_);
  UseProgramFonts(webView_);
  // The fill step's function, compiled as each web page starts; the
  // program's own pages (which have no script) are spared the compiler's
  // and the world's memory, and get a whole step the rare time they do.
  static const char* const kWebPages[] = {"http://*/*", "https://*/*", nullptr};
  WebKitUserScript* stepScript = webkit_user_script_new_for_world(
      PageStepDefinition().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kScriptWorld, kWebPages, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(webView_),
                                         stepScript);
  webkit_user_script_unref(stepScript);
  g_signal_connect(webView_, "decide-policy", G_CALLBACK(OnDecidePolicyThunk), this);
  g_signal_connect(webView_, "create", G_CALLBACK(OnCreateThunk), this);
  g_signal_connect(webView_, "load-changed", G_CALLBACK(OnLoadChangedThunk), this);
  g_signal_connect(webView_, "notify::uri", G_CALLBACK(OnUriChangedThunk), this);
  g_signal_connect(webView_, "load-failed", G_CALLBACK(OnLoadFailedThunk), this);
  view_ = new wxNativeWindow(parent, wxID_ANY, GTK_WIDGET(webView_));
  // A document exists from the start, as pages are written into it (a view
  // made ahead of the window is loading it already).
  if (!webkit_web_view_get_uri(webView_)) webkit_web_view_load_uri(webView_, "about:blank");
}

WebKitBrowserHost::~WebKitBrowserHost() {
  alive_.reset();
  earlyPicture_.reset();
  // The page's own windows go with the main view.
  while (!popups_.empty()) gtk_widget_destroy(popups_.back()->window);
  for (const auto& step : pendingSteps_)
    if (step->timer) g_source_remove(step->timer);
  if (answerSource_) g_source_remove(answerSource_);
  g_signal_handlers_disconnect_by_data(webView_, this);
  g_object_unref(webView_);
}

void WebKitBrowserHost::UseHttpProxyForAllViews(const std::string& proxyUri) {
  WebKitNetworkProxySettings* settings =
      webkit_network_proxy_settings_new(proxyUri.c_str(), nullptr);
  WebKitWebsiteDataManager* manager =
      webkit_web_context_get_website_data_manager(ProgramWebContext());
  webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                         settings);
  webkit_network_proxy_settings_free(settings);
}

void WebKitBrowserHost::Navigate(const std::string& address) {
  requested_.push_back(Unescaped(address));
  if (requested_.size() > kRememberedRequests) requested_.pop_front();
  NewPage();
  webkit_web_view_load_uri(webView_, address.c_str());
}

void WebKitBrowserHost::WriteDocument(const std::string& html) {
  ++pendingWrites_;
  NewPage();
  webkit_web_view_load_html(webView_, html.c_str(), kWrittenPageBase);
}

void WebKitBrowserHost::PaintPictureUntilNextPage(std::string_view encoded, int x, int y) {
  earlyPicture_ = std::make_unique<EarlyPicture>(webView_, encoded, x, y);
}

void WebKitBrowserHost::SetBeforeNavigate(BeforeNavigateHandler handler) {
  beforeNavigate_ = std::move(handler);
}

void WebKitBrowserHost::SetExternalLinkOpener(std::function<void(const std::string&)> opener) {
  externalOpener_ = std::move(opener);
}

void WebKitBrowserHost::SetCaughtAddress(std::string address,
                                         std::function<void(const std::string&)> caught) {
  if (address.empty()) return;
  for (auto& [prefix, handler] : caught_)
    if (prefix == address) {
      handler = std::move(caught);
      return;
    }
  caught_.emplace_back(std::move(address), std::move(caught));
}

const std::function<void(const std::string&)>* WebKitBrowserHost::CaughtBy(
    const std::string& address) const {
  for (const auto& [prefix, handler] : caught_)
    if (handler && IsCaughtAddress(address, prefix)) return &handler;
  return nullptr;
}

bool WebKitBrowserHost::Catch(const std::string& address) {
  if (!CaughtBy(address)) return false;
  // A server's redirect ends the page's load under way: the engine reports
  // that load failed after this decision, and a page loaded before then
  // would go with it. The address is handed on once that load has ended.
  if (provisional_) {
    caughtDuringLoad_ = address;
    // Should the engine not report the load's end, the address still goes.
    struct Due {
      std::weak_ptr<bool> alive;
      WebKitBrowserHost* host;
    };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 2000,
        +[](gpointer data) -> gboolean {
          auto* due = static_cast<Due*>(data);
          if (!due->alive.expired() && !due->host->caughtDuringLoad_.empty())
            due->host->DeliverCaught(std::exchange(due->host->caughtDuringLoad_, std::string()));
          return G_SOURCE_REMOVE;
        },
        new Due{alive_, this}, +[](gpointer data) { delete static_cast<Due*>(data); });
    return true;
  }
  DeliverCaught(address);
  return true;
}

void WebKitBrowserHost::DeliverCaught(const std::string& address) {
  struct Delivery {
    std::weak_ptr<bool> alive;
    WebKitBrowserHost* host;
    std::string address;
  };
  // Not from within the engine's decision: the handler may load another page.
  g_idle_add(
      +[](gpointer data) -> gboolean {
        std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
        if (delivery->alive.expired()) return G_SOURCE_REMOVE;
        const auto* caught = delivery->host->CaughtBy(delivery->address);
        if (!caught) return G_SOURCE_REMOVE;
        // A copy: the handler may catch another address, which moves the list.
        const std::function<void(const std::string&)> handler = *caught;
        try {
          handler(delivery->address);
        } catch (...) {
          ReportFailure(std::current_exception());
        }
        return G_SOURCE_REMOVE;
      },
      new Delivery{alive_, this, address});
}

void WebKitBrowserHost::SetPopupObserver(std::function<void(WebKitWebView*)> observer) {
  popupObserver_ = std::move(observer);
}

bool WebKitBrowserHost::IsLoading() const { return webkit_web_view_is_loading(webView_); }

std::string WebKitBrowserHost::CurrentUri() const {
  const char* uri = webkit_web_view_get_uri(webView_);
  return uri ? uri : "";
}

void WebKitBrowserHost::CallScript(const std::string& body, const std::string& request,
                                   std::function<void(const ScriptResult&)> done) {
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert_value(&args, "request", g_variant_new_string(request.c_str()));
  // The function body gets its data as an argument: nothing of it is pasted
  // into script source, and unlike a script passed to eval() it runs on pages
  // whose content security policy forbids eval.
  webkit_web_view_call_async_javascript_function(
      webView_, body.c_str(), -1, g_variant_dict_end(&args), kScriptWorld, nullptr, nullptr,
      OnScriptFinished, new ScriptCall{alive_, std::move(done)});
}

void WebKitBrowserHost::RunPageStep(const PageStep& step, PageStepDone done) {
  auto pending = std::make_shared<PendingStep>();
  pending->done = std::move(done);
  // While a new page is under way the old one is still on show, but the
  // address the step was chosen for is already the new page's.
  if (provisional_) {
    Answer(pending, PageStepAnswer::Dropped());
    return;
  }
  pendingSteps_.push_back(pending);
  struct Limit {
    WebKitBrowserHost* host;
    std::weak_ptr<PendingStep> step;
  };
  pending->timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(scriptTimeoutMs_),
      +[](gpointer data) -> gboolean {
        auto* limit = static_cast<Limit*>(data);
        if (const auto step = limit->step.lock()) {
          step->timer = 0;
          limit->host->Answer(step, PageStepAnswer::Dropped());
        }
        return G_SOURCE_REMOVE;
      },
      new Limit{this, pending}, +[](gpointer data) { delete static_cast<Limit*>(data); });
  SendStep(PageStepCall(), std::make_unique<StepCall>(
                               StepCall{alive_, this, pending, pageSerial_, PageStepJson(step)}));
}

void WebKitBrowserHost::SendStep(const std::string& body, std::unique_ptr<StepCall> call) {
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert_value(&args, "request", g_variant_new_string(call->request.c_str()));
  webkit_web_view_call_async_javascript_function(webView_, body.c_str(), -1,
                                                 g_variant_dict_end(&args), kScriptWorld, nullptr,
                                                 nullptr, OnStepFinished, call.release());
}

void WebKitBrowserHost::OnStepAnswered(const std::shared_ptr<PendingStep>& step,
                                       std::uint64_t serial, PageStepAnswer answer) {
  // An answer from a page that is no longer the one on show counts for
  // nothing; NewPage has dropped its step already.
  if (serial != pageSerial_ || !step->done) {
    Answer(step, PageStepAnswer::Dropped());
    return;
  }
  // Called from the event loop already: handed on at once.
  const auto at = std::find(pendingSteps_.begin(), pendingSteps_.end(), step);
  if (at != pendingSteps_.end()) pendingSteps_.erase(at);
  if (step->timer) g_source_remove(step->timer);
  step->timer = 0;
  const PageStepDone done = std::exchange(step->done, nullptr);
  // No exception may cross the engine's C callback.
  try {
    done(answer);
  } catch (...) {
    ReportFailure(std::current_exception());
  }
}

void WebKitBrowserHost::Answer(const std::shared_ptr<PendingStep>& step, PageStepAnswer answer) {
  const auto at = std::find(pendingSteps_.begin(), pendingSteps_.end(), step);
  if (at != pendingSteps_.end()) pendingSteps_.erase(at);
  if (!step->done) return;  // answered already
  if (step->timer) g_source_remove(step->timer);
  step->timer = 0;
  answers_.emplace_back(std::exchange(step->done, nullptr), std::move(answer));
  if (!answerSource_) answerSource_ = g_idle_add(OnAnswersDue, this);
}

void WebKitBrowserHost::DeliverAnswers() {
  answerSource_ = 0;
  const std::weak_ptr<bool> alive = alive_;
  while (!answers_.empty() && !alive.expired()) {
    auto [done, answer] = std::move(answers_.front());
    answers_.pop_front();
    // No exception may cross the engine's C callback.
    try {
      done(answer);
    } catch (...) {
      ReportFailure(std::current_exception());
    }
  }
}

void WebKitBrowserHost::NewPage() {
  ++pageSerial_;
  for (const auto& step : std::vector(pendingSteps_)) Answer(step, PageStepAnswer::Dropped());
}

bool WebKitBrowserHost::OnDecidePolicy(void* decisionPtr, int type) {
  auto* decision = static_cast<WebKitPolicyDecision*>(decisionPtr);
  switch (static_cast<WebKitPolicyDecisionType>(type)) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return DecideNavigation(decision);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return DecideNewWindow(decision);
    default:
      return false;  // responses: the engine's default
  }
}

bool WebKitBrowserHost::DecideNavigation(void* decisionPtr) {
  auto* decision = static_cast<WebKitPolicyDecision*>(decisionPtr);
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  const std::string address = uri ? uri : "";

  // A server's redirect to the program's own address ends here, whichever
  // frame was sent there.
  if (Catch(address)) {
    webkit_policy_decision_ignore(decision);
    return true;
  }

  // The load of a written page is not a navigation of the user's.
  if (pendingWrites_ > 0 && address == kWrittenPageBase) {
    --pendingWrites_;
    webkit_policy_decision_use(decision);
    return true;
  }

  const auto asked = std::find(requested_.begin(), requested_.end(), Unescaped(address));
  const bool requestedByProgram = asked != requested_.end();
  if (requestedByProgram) requested_.erase(asked);

  switch (RouteNavigation(address, CurrentUri(), requestedByProgram)) {
    case NavigationRoute::kLoad:
      // Reported from the load's start if it is the main frame's.
      webkit_policy_decision_use(decision);
      return true;
    case NavigationRoute::kIgnore:
      webkit_policy_decision_ignore(decision);
      return true;
    case NavigationRoute::kReport:
      break;
  }

  bool cancel = false;
  std::exception_ptr failure = Report(ReportedForm(address), cancel);
  if (cancel) {
    webkit_policy_decision_ignore(decision);
  } else {
    // Its load's start is not reported again.
    reportedBeforeLoad_ = address;
    webkit_policy_decision_use(decision);
  }
  // No exception may cross the engine's C callback: the decision is made
  // first, then the failure goes to the error box.
  if (failure) ReportFailure(failure);
  return true;
}

std::exception_ptr WebKitBrowserHost::Report(std::string address, bool& cancel) {
  if (!beforeNavigate_) return nullptr;
  try {
    beforeNavigate_(address, cancel);
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

void WebKitBrowserHost::ReportMainFrameLoad() {
  // The engine says nothing of frames here: this is the main frame's address.
  const std::string address = CurrentUri();
  // Were the engine to start loading a redirect to the caught address
  // without asking, it stops here.
  if (Catch(address)) {
    webkit_web_view_stop_loading(webView_);
    return;
  }
  // A request of the program's shows its address at once, before the engine
  // asks about it. A load under way meanwhile still shows that address, but
  // it is not that load's: the request is reported when it is decided.
  if (AwaitsDecision(address)) return;
  reportedThisLoad_ = true;
  lastReported_ = address;
  if (address == kWrittenPageBase) return;
  if (!reportedBeforeLoad_.empty() && address == reportedBeforeLoad_) {
    reportedBeforeLoad_.clear();
    return;
  }
  reportedBeforeLoad_.clear();
  bool cancel = false;
  const int writesBefore = pendingWrites_;
  std::exception_ptr failure = Report(ReportedForm(address), cancel);
  // A page written by the handler has replaced this load already.
  if (cancel && pendingWrites_ == writesBefore) webkit_web_view_stop_loading(webView_);
  if (failure) ReportFailure(failure);
}

bool WebKitBrowserHost::DecideNewWindow(void* decisionPtr) {
  auto* decision = static_cast<WebKitPolicyDecision*>(decisionPtr);
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const auto type = webkit_navigation_action_get_navigation_type(action);
  if (type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
      type == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED) {
    // A form opens in a window of the program: the engine then asks "create"
    // for a view that carries the request with its POST body.
    webkit_policy_decision_use(decision);
    return true;
  }
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  webkit_policy_decision_ignore(decision);
  const std::string address = uri ? uri : "";
  if (Catch(address)) return true;
  // Only web and mail addresses are handed to the desktop: a page must not
  // make it open files or start other programs.
  if (externalOpener_ && (address.starts_with("http://") || address.starts_with("https://") ||
                          address.starts_with("mailto:"))) {
    try {
      externalOpener_(address);
    } catch (...) {
      ReportFailure(std::current_exception());
    }
  }
  return true;
}

WebKitWebView* WebKitBrowserHost::OnCreate(WebKitWebView* opener) {
  GtkWidget* related = webkit_web_view_new_with_related_view(opener);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kApplicationTitle);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  // Owned by the main window: above it, and gone with it.
  GtkWidget* main = gtk_widget_get_toplevel(GTK_WIDGET(webView_));
  if (GTK_IS_WINDOW(main)) {
    gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(main));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
  }
  gtk_container_add(GTK_CONTAINER(window), related);
  popups_.push_back(std::make_unique<Popup>(Popup{this, window, WEBKIT_WEB_VIEW(related)}));
  Popup* popup = popups_.back().get();
  g_signal_connect(window, "destroy", G_CALLBACK(OnPopupDestroyed), popup);
  g_signal_connect(related, "ready-to-show", G_CALLBACK(OnPopupReadyToShow), popup);
  g_signal_connect(related, "close", G_CALLBACK(OnPopupClose), popup);
  g_signal_connect(related, "decide-policy", G_CALLBACK(OnPopupDecidePolicyThunk), popup);
  g_signal_connect(related, "create", G_CALLBACK(OnPopupCreate), popup);
  g_signal_connect(related, "load-failed", G_CALLBACK(OnPopupLoadFailed), popup);
  if (popupObserver_) popupObserver_(WEBKIT_WEB_VIEW(related));
  return WEBKIT_WEB_VIEW(related);
}

bool WebKitBrowserHost::OnPopupDecidePolicy(Popup* popup, void* decisionPtr, int type) {
  auto* decision = static_cast<WebKitPolicyDecision*>(decisionPtr);
  switch (static_cast<WebKitPolicyDecisionType>(type)) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      break;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return DecideNewWindow(decision);
    default:
      return false;
  }
  // The rules of the main view's frames: web addresses load, nothing of the
  // program's own (built-in pages, files, other schemes) opens in a popup.
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const char* shown = webkit_web_view_get_uri(popup->view);
  if (Catch(uri ? uri : "")) {
    webkit_policy_decision_ignore(decision);
    ReleaseUnshown(popup);
    return true;
  }
  if (RouteNavigation(uri ? uri : "", shown ? shown : "", false) == NavigationRoute::kLoad) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
    ReleaseUnshown(popup);
  }
  return true;
}

void WebKitBrowserHost::ReleaseUnshown(Popup* popup) {
  // Not from within the engine's signal: the window goes from the loop.
  if (popup->shown) return;
  popup->shown = true;  // released once
  g_idle_add(OnReleaseDue, g_object_ref(popup->window));
}

void WebKitBrowserHost::OnPopupGone(Popup* popup) {
  std::erase_if(popups_, [popup](const auto& p) { return p.get() == popup; });
}

// The first page after the blank one, in the start-up trace: when it came,
// and when the view was first drawn after that.
static void TraceFirstPage(WebKitWebView* view, int loadEvent) {
  static bool committed = false, finished = false;
  const char* uri = webkit_web_view_get_uri(view);
  if (!StartTraceWanted() || finished || !uri || std::string_view(uri) == "about:blank") return;
  if (loadEvent == WEBKIT_LOAD_COMMITTED && !committed) {
    committed = true;
    TraceStartPhase("page-committed");
    g_signal_connect_after(view, "draw", G_CALLBACK(+[](GtkWidget* widget, cairo_t*, gpointer) {
                             TraceStartPhase("page-drawn");
                             g_signal_handlers_disconnect_matched(
                                 widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                 reinterpret_cast<gpointer>(&TraceFirstPage));
                             return FALSE;
                           }),
                           reinterpret_cast<gpointer>(&TraceFirstPage));
  } else if (loadEvent == WEBKIT_LOAD_FINISHED && committed) {
    finished = true;
    TraceStartPhase("page-finished");
  }
}

void WebKitBrowserHost::OnLoadChanged(int loadEvent) {
  TraceFirstPage(webView_, loadEvent);
  // A load of the program's own request carries its address from the start;
  // a link's or a form's gets it just after the start (see OnUriChanged).
  switch (loadEvent) {
    case WEBKIT_LOAD_STARTED:
      provisional_ = true;
      NewPage();
      reportedThisLoad_ = false;
      if (CurrentUri() != committedUri_) ReportMainFrameLoad();
      break;
    case WEBKIT_LOAD_REDIRECTED:
      ReportMainFrameLoad();
      break;
    case WEBKIT_LOAD_COMMITTED:
      provisional_ = false;
      NewPage();
      // A load of the address already on show (a reload) is reported now.
      if (!reportedThisLoad_) ReportMainFrameLoad();
      if (!AwaitsDecision(CurrentUri())) committedUri_ = CurrentUri();
      break;
    case WEBKIT_LOAD_FINISHED:
      provisional_ = false;
      ++finishedLoads_;
      if (loadFinished_) loadFinished_();
      break;
    default:  // failed: the address goes back to the page on show
      provisional_ = false;
      break;
  }
  if (!provisional_ && !caughtDuringLoad_.empty())
    DeliverCaught(std::exchange(caughtDuringLoad_, std::string()));
}

void WebKitBrowserHost::OnUriChanged() {
  const std::string address = CurrentUri();
  if (provisional_ && address != committedUri_ && address != lastReported_) ReportMainFrameLoad();
}

bool WebKitBrowserHost::AwaitsDecision(const std::string& address) const {
  return std::find(requested_.begin(), requested_.end(), Unescaped(address)) != requested_.end();
}

}  // namespace quillbay
