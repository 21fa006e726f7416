#pragma once
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/built_in_pages.h"
#include "browser/navigation_interception.h"
#include "browser/webkit_browser_host_ui.h"
#include "support/fixture_server.h"
#include "support/gui_support.h"
#include "widgets/message_boxes_ui.h"

namespace quillbay::test {

// A window holding only the embedded browser, with the service-site fixture
// server behind the engine's proxy setting, so that the services' real
// addresses load local pages.
class BrowserFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sites_ = std::make_unique<FixtureServer>("service_sites.py");
    WebKitBrowserHost::UseHttpProxyForAllViews(sites_->BaseUrl());
    frame_ = new wxFrame(nullptr, wxID_ANY, "browser test", wxPoint(0, 0), wxSize(800, 600));
    host_ = std::make_unique<WebKitBrowserHost>(frame_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(host_->Control(), 1, wxEXPAND);
    frame_->SetSizer(sizer);
    frame_->Show();
    host_->SetExternalLinkOpener([this](const std::string& a) { opened_.push_back(a); });
    ASSERT_TRUE(PumpUntil([&] { return host_->FinishedLoads() >= 1 && !host_->IsLoading(); }));
  }

  void TearDown() override {
    host_.reset();
    frame_->Destroy();
    PumpFor(50);
  }

  // Loads an address and waits until the engine has finished it.
  void LoadAndWait(const std::string& address) {
    const int before = host_->FinishedLoads();
    host_->Navigate(address);
    ASSERT_TRUE(PumpUntil([&] { return host_->FinishedLoads() > before && !host_->IsLoading(); }))
        << "no load of " << address;
  }

  void WriteAndWait(const std::string& html) {
    const int before = host_->FinishedLoads();
    host_->WriteDocument(html);
    ASSERT_TRUE(PumpUntil([&] { return host_->FinishedLoads() > before && !host_->IsLoading(); }));
  }

  // The value of an element of the page on show.
  std::string ValueOf(const std::string& id) {
    return RunScript(*host_, "return document.getElementById(request).value;", id);
  }

  // Clicks an element of the page (the first box of a wrapped link) with the
  // simulated mouse, as a person would
  // (the engine treats script clicks differently, e.g. for new windows).
  void ClickElement(const std::string& id) { ClickSelector("[id=\"" + id + "\"]"); }

  void ClickSelector(const std::string& selector) {
    const std::string at = RunScript(
        *host_,
        "const e = document.querySelector(request); e.scrollIntoView();"
        "const r = e.getClientRects()[0];"
        "return Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2);",
        selector);
    const auto comma = at.find(',');
    const wxPoint point(std::stoi(at.substr(0, comma)), std::stoi(at.substr(comma + 1)));
    const wxPoint screen = host_->Control()->ClientToScreen(point);
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    PumpFor(50);
    sim.MouseClick();
  }

  std::string Eval(const std::string& body, const std::string& request = {}) {
    return RunScript(*host_, body, request);
  }

  std::unique_ptr<FixtureServer> sites_;
  wxFrame* frame_ = nullptr;
  std::unique_ptr<WebKitBrowserHost> host_;
  std::vector<std::string> opened_;
};

// The browser behind the navigation rules, with the built-in pages they
// show, as the main window has it. Every address the rules were asked about
// and every box shown are kept for the test.
class NavigatingBrowserFixture : public BrowserFixture {
 protected:
  struct Box {
    BoxKind kind;
    std::string caption, text;
  };

  void SetUp() override {
    BrowserFixture::SetUp();
    pages_ = std::make_unique<BuiltInPages>(
        *host_, [this] { return userName_; }, programPath_);
    host_->SetBeforeNavigate([this](std::string& address, bool& cancel) {
      reported_.push_back(address);
      InterceptNavigation(state_, address, cancel,
                          [this](const std::string& page) { pages_->ShowBuiltInPage(page); });
    });
    SetMessageBoxHook([this](BoxKind kind, const std::string& caption, const std::string& text) {
      boxes_.push_back({kind, caption, text});
    });
  }
  void TearDown() override {
    SetMessageBoxHook({});
    BrowserFixture::TearDown();
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const Box& box : boxes_) texts.push_back(box.text);
    return texts;
  }

  // What the built-in pages are made with; a test may change them before
  // SetUp.
  std::string userName_ = "Анна";
  std::string programPath_ = "/opt/quillbay/quillbay";
  NavigationState state_;
  std::unique_ptr<BuiltInPages> pages_;
  std::vector<std::string> reported_;
  std::vector<Box> boxes_;
};

}  // namespace quillbay::test
