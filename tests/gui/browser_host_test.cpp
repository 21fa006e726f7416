#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <utility>

#include "services/fill_command.h"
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
  host_->SetBeforeNavigate([&](std::string& address, bool& cancel) {
    cancel = address.find("toodoo") != std::string::npos;
  });
  LoadAndWait("http://memori.ru/link/");
  host_->Navigate("http://toodoo.ru/digest/discuss");
  PumpFor(300);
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

TEST_F(BrowserHostTest, ScriptCallsWorkOnAPageWhosePolicyForbidsEval) {
  LoadAndWait("http://pages.test/csp");
  host_->InvokeDom(ValueWriteChain("field", "written"));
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
    host_->InvokeDom(ValueWriteChain("field", text));
    EXPECT_EQ(ValueOf("field"), text);
  }
  EXPECT_NE(Eval("return document.title;"), "pwned");
  // A single-line field drops line breaks: the engine's rule for <input>.
  host_->InvokeDom(ValueWriteChain("field", "a\r\nb"));
  EXPECT_EQ(ValueOf("field"), "ab");
}

TEST_F(BrowserHostTest, MembersResolveRegardlessOfCase) {
  LoadAndWait("http://pages.test/csp");
  Eval(
      "document.getElementById('sub').addEventListener('click', e => {"
      " e.preventDefault(); document.body.dataset.clicked = 'yes'; });");
  host_->InvokeDom(SubmitClickChain(0));
  EXPECT_EQ(Eval("return document.body.dataset.clicked;"), "yes");
  host_->InvokeDom(DisplayChangeChain("field", "none"));
  EXPECT_EQ(Eval("return document.getElementById('field').style.display;"), "none");
}

TEST_F(BrowserHostTest, FailingStepsRaiseTheEngineErrorText) {
  LoadAndWait("http://pages.test/plain");
  struct Case {
    std::vector<DomStep> chain;
    std::string expected;  // part of the error text
  };
  const Case cases[] = {
      {ValueWriteChain("no-such-id", "x"), "null"},
      {SubmitClickChain(3), "null"},
      {{{DomStep::Kind::kGet, "document", {}}, {DomStep::Kind::kCall, "noSuchMethod", {}}},
       "noSuchMethod"},
  };
  for (const auto& c : cases) {
    try {
      host_->InvokeDom(c.chain);
      ADD_FAILURE() << "no error for a chain expected to fail with " << c.expected;
    } catch (const DomError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST_F(BrowserHostTest, PageScriptsCannotReplaceWhatTheCallsUse) {
  LoadAndWait("http://pages.test/plain");
  // The page's own world is separate from the program's script world.
  webkit_web_view_evaluate_javascript(host_->NativeView(),
                                      "JSON.parse = function() { return []; }; "
                                      "document.getElementById = function() { return null; };",
                                      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  PumpFor(100);
  host_->InvokeDom(ValueWriteChain("field", "still works"));
  EXPECT_EQ(ValueOf("field"), "still works");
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

TEST_F(BrowserHostTest, AScriptCallOnAPageThatDoesNotAnswerFailsAfterTheTimeLimit) {
  LoadAndWait("http://pages.test/plain");
  // The page's own script keeps the engine busy for a while.
  webkit_web_view_evaluate_javascript(
      host_->NativeView(),
      "setTimeout(() => { const t = Date.now(); while (Date.now() - t < 4000) {} }, 0);", -1,
      nullptr, nullptr, nullptr, nullptr, nullptr);
  PumpFor(100);
  host_->SetScriptTimeoutMs(500);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_THROW(host_->InvokeDom(ValueWriteChain("field", "x")), DomError);
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_LT(waited, std::chrono::milliseconds(2500));
  // Once the page is free again the calls work.
  host_->SetScriptTimeoutMs(10000);
  ASSERT_TRUE(PumpUntil([&] {
    try {
      host_->InvokeDom(ValueWriteChain("field", "after"));
      return true;
    } catch (const DomError&) {
      return false;
    }
  }));
  EXPECT_EQ(ValueOf("field"), "after");
}

}  // namespace
}  // namespace quillbay::test
