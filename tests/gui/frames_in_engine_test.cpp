#include <gtest/gtest.h>

#include "browser/built_in_pages.h"
#include "browser/navigation_interception.h"
#include "browser/start_page.h"
#include "services/bookmark_services.h"
#include "services/fill_command.h"
#include "support/browser_fixture.h"
#include "widgets/message_boxes_ui.h"

namespace quillbay::test {
namespace {

// Service pages that carry frames, as real ones do: the navigation rules, the
// built-in pages and the fill command see the page, never its frames.
class FramesInEngineTest : public NavigatingBrowserFixture {
 protected:
  bool Requested(const std::string& hostAndPath) {
    const std::string requests = sites_->Control("/_control/requests");
    const auto slash = hostAndPath.find('/');
    return requests.find("\"host\": \"" + hostAndPath.substr(0, slash) + "\", \"path\": \"" +
                         hostAndPath.substr(slash) + "\"") != std::string::npos;
  }

  void Fill() {
    FillEnvironment env{*host_, [this] { return state_.currentAddress; },
                        [](InputField f) { return "text " + std::to_string(static_cast<int>(f)); },
                        [this](const std::string& m) {
                          boxes_.push_back({BoxKind::kNotice, {}, m});
                        }};
    bool ended = false;
    ASSERT_TRUE(command_.Start(env, [&](const auto&) { ended = true; }));
    ASSERT_TRUE(PumpUntil([&] { return ended; }));
  }

  FillCommand command_;
};

TEST_F(FramesInEngineTest, TheFillWritesTheFieldsOfAPageWithFrames) {
  struct Case {
    const char* service;
    std::vector<std::pair<const char*, const char*>> expected;
  };
  const Case cases[] = {
      {"memori",
       {{"u_data[url]", "text 0"},
        {"u_data[name]", "text 1"},
        {"u_data[descr]", "text 2"},
        {"u_data[tags]", "text 3"}}},
      {"yandex", {{"url", "text 0"}, {"name", "text 1"}, {"descr", "text 2"}, {"tags", "text 3"}}},
  };
  for (const auto& c : cases) {
    const std::string address = FindService(c.service)->AddPageAddress() + "?frames";
    reported_.clear();
    LoadAndWait(address);
    // The widget frame comes from another host after the page has loaded.
    ASSERT_TRUE(PumpUntil([&] {
      return Eval("return document.body.dataset.late || '';") == "loaded";
    })) << "the late frame did not load on "
        << address;
    ASSERT_TRUE(Requested("ads.example/banner"));
    ASSERT_TRUE(Requested("widgets.example/late"));
    EXPECT_EQ(state_.currentAddress, address);
    EXPECT_EQ(reported_, std::vector<std::string>{address});
    Fill();
    for (const auto& [id, value] : c.expected)
      EXPECT_EQ(ValueOf(id), value) << c.service << " " << id;
    // The srcdoc frame holds fields with the same ids: the page's were
    // written, the frame's keep their own (empty) values.
    for (const auto& [id, value] : c.expected)
      EXPECT_EQ(Eval("return document.getElementById('doc').contentDocument"
                     ".getElementById(request).value;",
                     id),
                "")
          << c.service << " " << id;
    EXPECT_EQ(Eval("return document.getElementById('doc').contentDocument.body.innerText.trim();"),
              "srcdoc frame");
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
  EXPECT_FALSE(state_.startPageShown);
}

TEST_F(FramesInEngineTest, AFrameAskingForInternalAddressesLeavesThePageOnShow) {
  const std::string address = FindService("memori")->AddPageAddress() + "?odd";
  LoadAndWait(address);
  RunStep(*host_, {{{PageOperation::Kind::kWrite, PageTarget::Id("u_data[url]"), "typed before"}}});
  // The advert frame's last step comes after all its odd navigations, which
  // the engine asks about in order.
  ASSERT_TRUE(PumpUntil([&] { return Requested("ads.example/done"); }))
      << sites_->Control("/_control/requests");
  ASSERT_TRUE(
      PumpUntil([&] { return Eval("return document.body.dataset.late || '';") == "loaded"; }));
  PumpFor(200);

  EXPECT_EQ(reported_, std::vector<std::string>{address});
  EXPECT_EQ(state_.currentAddress, address);
  EXPECT_FALSE(state_.startPageShown);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
  // The same page, not a built-in one and not reloaded.
  EXPECT_EQ(host_->CurrentUri(), address);
  EXPECT_EQ(ValueOf("u_data[url]"), "typed before");
  EXPECT_EQ(Eval("return document.title;"), "memori.ru");
  // Nothing internal reached the network through the proxy either.
  const std::string requests = sites_->Control("/_control/requests");
  EXPECT_EQ(requests.find("files.example"), std::string::npos) << requests;
}

TEST_F(FramesInEngineTest, ThePageItselfStillReachesTheBuiltInPagesAndTheErrorBox) {
  // A frame's address never counts, but the program's own requests and the
  // links of its own pages do, also once a service page with frames was shown.
  LoadAndWait(FindService("memori")->AddPageAddress() + "?frames");
  ASSERT_TRUE(
      PumpUntil([&] { return Eval("return document.body.dataset.late || '';") == "loaded"; }));
  host_->Navigate(StartPageAddress("/opt/quillbay/quillbay"));
  ASSERT_TRUE(PumpUntil([&] {
    return !host_->IsLoading() &&
           Eval("return document.body ? document.body.innerText : '';").find("Анна") !=
               std::string::npos;
  }));
  EXPECT_TRUE(state_.startPageShown);
  Eval("document.querySelector(\"a[href='P2']\").click();");
  ASSERT_TRUE(PumpUntil([&] { return state_.currentAddress == "about:blankP2"; }))
      << ::testing::PrintToString(reported_);
  host_->Navigate("ftp://files.example/x");
  ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); })) << ::testing::PrintToString(reported_);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Resource ftp://files.example/x not found."});
}

}  // namespace
}  // namespace quillbay::test
