#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <optional>
#include <utility>

#include "services/bookmark_services.h"
#include "support/browser_fixture.h"

namespace quillbay::test {
namespace {

using BrowserHostTest = BrowserFixture;

TEST_F(BrowserHostTest, WrittenPageLinkIsReportedAsAboutBlankFollowedByTheLink) {
  std::vector<std::string> reported;
  host_->SetBeforeNavigate([&](std::string& address, bool& cancel) {
    reported.push_back(address);
    cancel = address.rfind("http", 0) != 0;
  });
  // Whatever was on show before the write does not matter.
  LoadAndWait("http://memori.ru/link/");
  reported.clear();
  WriteAndWait("<html><body><a id='go' href='P2'>next</a></body></html>");
  EXPECT_TRUE(reported.empty()) << "writing a page was reported as " << reported.front();

  Eval("document.getElementById('go').click();");
  ASSERT_TRUE(PumpUntil([&] { return !reported.empty(); }));
  EXPECT_EQ(reported.front(), "about:blankP2");
}

TEST_F(BrowserHostTest, CancelledNavigationKeepsThePageAndAllowedOneLoads) {
  bool refused = false;
  host_->SetBeforeNavigate([&](std::string& address, bool& cancel) {
    cancel = address.find("toodoo") != std::string::npos;
    refused = refused || cancel;
  });
  LoadAndWait("http://memori.ru/link/");
  host_->Navigate("http://toodoo.ru/digest/discuss");
  // The handler was asked, and said no.
  ASSERT_TRUE(PumpUntil([&] { return refused; }));
  ASSERT_TRUE(PumpUntil([&] { return !host_->IsLoading(); }));
  EXPECT_EQ(host_->CurrentUri(), "http://memori.ru/link/");
  EXPECT_EQ(ValueOf("u_data[url]"), "");
}

TEST_F(BrowserHostTest, ARequestMadeWhileAPageIsLoadingIsReportedOnce) {
  // The engine shows a requested address at once, before it asks about it;
  // while another load is under way, that must not count as a report of its
  // own. The request is made the moment the written page's load starts.
  std::vector<std::string> reported;
  host_->SetBeforeNavigate([&](std::string& address, bool& cancel) {
    reported.push_back(address);
    cancel = address.rfind("http", 0) != 0;
  });
  struct Pending {
    WebKitBrowserHost* host;
    std::string address;
  };
  const auto requestOnStart = +[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    if (event != WEBKIT_LOAD_STARTED || pending->address.empty()) return;
    const std::string address = std::exchange(pending->address, {});
    pending->host->Navigate(address);
  };
  for (const char* address : {"ftp://files.example/x", "res:///opt/quillbay/quillbay/P9"}) {
    SCOPED_TRACE(address);
    LoadAndWait("http://memori.ru/link/");
    reported.clear();
    Pending pending{host_.get(), address};
    const gulong handler =
        g_signal_connect(host_->NativeView(), "load-changed", G_CALLBACK(requestOnStart), &pending);
    host_->WriteDocument("<html><body>written</body></html>");
    const bool answered = PumpUntil([&] { return !reported.empty() && !host_->IsLoading(); });
    g_signal_handler_disconnect(host_->NativeView(), handler);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(pending.address.empty()) << "the written page's load never started";
    PumpFor(200);
    EXPECT_EQ(reported, std::vector<std::string>{address});
  }
}

PageStep WriteStep(const std::string& id, const std::string& text) {
  return {{{PageOperation::Kind::kWrite, PageTarget::Id(id), text}}};
}

TEST_F(BrowserHostTest, ScriptCallsWorkOnAPageWhosePolicyForbidsEval) {
  LoadAndWait("http://pages.test/csp");
  const PageStep step = WriteStep("field", "written");
  EXPECT_TRUE(RunStep(*host_, step).Complete(step));
  EXPECT_EQ(ValueOf("field"), "written");
}

TEST_F(BrowserHostTest, TextsArriveAsTypedAndRunNothing) {
  LoadAndWait("http://pages.test/plain");
  const std::string texts[] = {
      "quote \" and ' apostrophe",
      "back\\slash \\u0041 \\n",
      "</script><script>document.title='pwned'</script>",
      "\"); document.title='pwned'; (\"",
      "Привет, мир! Ёё",
      "line\u2028separator\u2029end",
      "  leading and trailing  ",
      "",
  };
  for (const auto& text : texts) {
    EXPECT_EQ(RunStep(*host_, WriteStep("field", text)).done, 1u);
    EXPECT_EQ(ValueOf("field"), text);
  }
  EXPECT_NE(Eval("return document.title;"), "pwned");
  // A single-line field drops line breaks: the engine's rule for <input>.
  RunStep(*host_, WriteStep("field", "a\r\nb"));
  EXPECT_EQ(ValueOf("field"), "ab");
}

TEST_F(BrowserHostTest, OneStepWritesClicksAndChangesTheDisplayInOrder) {
  LoadAndWait("http://pages.test/csp");
  Eval(
      "document.getElementById('sub').addEventListener('click', e => {"
      " e.preventDefault();"
      " document.body.dataset.clicked = document.getElementById('field').value; });");
  const PageStep step{
      {{PageOperation::Kind::kWrite, PageTarget::Id("field"), "before click"},
       {PageOperation::Kind::kClick, PageTarget::Named("Submit", 0), {}},
       {PageOperation::Kind::kDisplay, PageTarget::Id("field"), "none"},
       {PageOperation::Kind::kWrite, PageTarget::Selector("input[type=text]"), "by selector"}}};
  const PageStepAnswer answer = RunStep(*host_, step);
  EXPECT_TRUE(answer.Complete(step)) << answer.failure;
  // The click saw the write that came before it in the same step.
  EXPECT_EQ(Eval("return document.body.dataset.clicked;"), "before click");
  EXPECT_EQ(Eval("return document.getElementById('field').style.display;"), "none");
  EXPECT_EQ(ValueOf("field"), "by selector");
}

TEST_F(BrowserHostTest, AStepStopsAtItsFirstFailureAndSaysWhy) {
  LoadAndWait("http://pages.test/plain");
  struct Case {
    PageOperation failing;
    std::string expected;  // part of the failure text
  };
  const Case cases[] = {
      {{PageOperation::Kind::kWrite, PageTarget::Id("no-such-id"), "x"}, "no-such-id"},
      {{PageOperation::Kind::kClick, PageTarget::Named("Submit", 3), {}}, "Submit"},
      {{PageOperation::Kind::kDisplay, PageTarget::Selector("#nothing"), "none"}, "#nothing"},
      // The engine's own text for a selector it cannot read.
      {{PageOperation::Kind::kWrite, PageTarget::Selector("[["), "x"}, "SyntaxError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    RunStep(*host_, WriteStep("other", ""));
    const PageStep step{{{PageOperation::Kind::kWrite, PageTarget::Id("field"), "first"},
                         c.failing,
                         {PageOperation::Kind::kWrite, PageTarget::Id("other"), "after"}}};
    const PageStepAnswer answer = RunStep(*host_, step);
    EXPECT_FALSE(answer.dropped);
    EXPECT_EQ(answer.done, 1u);
    EXPECT_NE(answer.failure.find(c.expected), std::string::npos) << answer.failure;
    EXPECT_EQ(ValueOf("field"), "first");
    EXPECT_EQ(ValueOf("other"), "");
  }
}

TEST_F(BrowserHostTest, PageScriptsCannotReplaceWhatTheCallsUse) {
  LoadAndWait("http://pages.test/plain");
  // The page's own world is separate from the program's script world.
  webkit_web_view_evaluate_javascript(host_->NativeView(),
                                      "JSON.parse = function() { return []; }; "
                                      "document.getElementById = function() { return null; };",
                                      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(Eval("return String(document.getElementById('field') !== null);"), "true");
  // Nor is the step's function the page's to replace.
  webkit_web_view_evaluate_javascript(host_->NativeView(),
                                      "window.quillbayPageStep = () => ({done: 99});", -1, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(Eval("return String(typeof quillbayPageStep);"), "function");
  EXPECT_EQ(RunStep(*host_, WriteStep("field", "still works")).done, 1u);
  EXPECT_EQ(ValueOf("field"), "still works");
}

TEST_F(BrowserHostTest, ADocumentWithoutTheStepFunctionStillGetsItsStep) {
  // Each document gets the step's function as it starts; one that started
  // before the function's script was in place is sent the whole step.
  webkit_user_content_manager_remove_all_scripts(
      webkit_web_view_get_user_content_manager(host_->NativeView()));
  LoadAndWait("http://pages.test/plain");
  ASSERT_EQ(Eval("return String(typeof quillbayPageStep);"), "undefined");
  const PageStep step = WriteStep("field", "sent whole");
  EXPECT_TRUE(RunStep(*host_, step).Complete(step));
  EXPECT_EQ(ValueOf("field"), "sent whole");
}

TEST_F(BrowserHostTest, BlankTargetLinksGoToTheDesktopBrowserOnlyForWebAndMail) {
  WriteAndWait(
      "<a id='web' href='http://blog.example/' target='_blank'>w</a>"
      "<a id='file' href='file:///etc/passwd' target='_blank'>f</a>");
  ClickElement("file");
  ClickElement("web");
  ASSERT_TRUE(PumpUntil([&] { return !opened_.empty(); }));
  PumpFor(200);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], "http://blog.example/");
}

// Keeps the page's own script busy for `ms`, from its next turn.
void BusyPage(WebKitBrowserHost& host, int ms) {
  const std::string script = "setTimeout(() => { const t = Date.now(); while (Date.now() - t < " +
                             std::to_string(ms) + ") {} }, 0);";
  webkit_web_view_evaluate_javascript(host.NativeView(), script.c_str(), -1, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

TEST_F(BrowserHostTest, AStepThePageDoesNotAnswerIsDroppedAfterTheTimeLimit) {
  LoadAndWait("http://pages.test/plain");
  BusyPage(*host_, 3000);
  PumpFor(100);
  host_->SetScriptTimeoutMs(500);
  const auto t0 = std::chrono::steady_clock::now();
  int answers = 0;
  std::optional<PageStepAnswer> late;
  host_->RunPageStep(WriteStep("field", "late"), [&](const PageStepAnswer& a) {
    ++answers;
    late = a;
  });
  ASSERT_TRUE(PumpUntil([&] { return late.has_value(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2500));
  EXPECT_TRUE(late->dropped);
  // Once the page is free again steps work, and the dropped one's own
  // answer is not handed on a second time.
  host_->SetScriptTimeoutMs(10000);
  const PageStep after = WriteStep("other", "after");
  EXPECT_TRUE(RunStep(*host_, after).Complete(after));
  EXPECT_EQ(ValueOf("other"), "after");
  EXPECT_EQ(answers, 1);
}

TEST_F(BrowserHostTest, AStepIsDroppedAtOnceWhenAnotherPageComesFirst) {
  LoadAndWait("http://pages.test/plain");
  BusyPage(*host_, 1500);
  PumpFor(100);
  std::optional<PageStepAnswer> answer;
  int answers = 0;
  const auto t0 = std::chrono::steady_clock::now();
  host_->RunPageStep(WriteStep("field", "old page"), [&](const PageStepAnswer& a) {
    ++answers;
    answer = a;
  });
  // The answer never comes from within the call.
  EXPECT_FALSE(answer.has_value());
  const std::uint64_t page = host_->PageSerial();
  const std::string next = FindService("yandex")->AddPageAddress();
  host_->Navigate(next);
  EXPECT_NE(host_->PageSerial(), page);
  ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
  EXPECT_TRUE(answer->dropped);
  ASSERT_TRUE(PumpUntil([&] { return host_->CurrentUri() == next && !host_->IsLoading(); }));
  // The new page has nothing of the step.
  EXPECT_EQ(ValueOf("url"), "");
  EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace quillbay::test

namespace quillbay::test {
namespace {

// Each network's sign-in catches an address of its own in the one view: a
// second address is caught beside the first, neither loaded, and the same
// address again gets its new handler.
TEST_F(BrowserHostTest, EveryCaughtAddressGoesToItsOwnHandler) {
  std::vector<std::string> first, second, again;
  host_->SetCaughtAddress("ru.quillbay.quillbay:/mastodon-sign-in",
                          [&](const std::string& address) { first.push_back(address); });
  host_->SetCaughtAddress("vk51234567://vk.com/blank.html",
                          [&](const std::string& address) { second.push_back(address); });
  host_->Navigate("vk51234567://vk.com/blank.html?code=a&state=b");
  ASSERT_TRUE(PumpUntil([&] { return !second.empty(); }));
  host_->Navigate("ru.quillbay.quillbay:/mastodon-sign-in?code=c&state=d");
  ASSERT_TRUE(PumpUntil([&] { return !first.empty(); }));
  EXPECT_EQ(first,
            std::vector<std::string>{"ru.quillbay.quillbay:/mastodon-sign-in?code=c&state=d"});
  EXPECT_EQ(second, std::vector<std::string>{"vk51234567://vk.com/blank.html?code=a&state=b"});

  host_->SetCaughtAddress("vk51234567://vk.com/blank.html",
                          [&](const std::string& address) { again.push_back(address); });
  host_->Navigate("vk51234567://vk.com/blank.html?code=e&state=f");
  ASSERT_TRUE(PumpUntil([&] { return !again.empty(); }));
  EXPECT_EQ(second.size(), 1u);
  EXPECT_EQ(first.size(), 1u);
}

}  // namespace
}  // namespace quillbay::test
