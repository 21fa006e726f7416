#pragma once
#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "browser/webkit_browser_host_ui.h"
#include "common/cp1251.h"
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_channel_store.h"
#include "profile/file_name_store.h"
#include "profile/post_draft_store.h"
#include "profile/service_choices_store.h"
#include "sending/user_timer.h"
#include "support/account_store.h"
#include "support/fixture_server.h"
#include "support/gui_support.h"
#include "support/recording_link_opener.h"
#include "support/test_environment.h"
#include "support/test_text.h"
#include "widgets/message_boxes_ui.h"
#include "widgets/scrolling_column_ui.h"
#include "window/main_window_ui.h"

namespace quillbay::test {

// The main window with a settings folder of its own, a local advert feed and
// the service-site fixture behind the engine's proxy.
class MainWindowFixture : public ::testing::Test {
 protected:
  // F3 in the title field, once the window has the keyboard.
  void PressF3() {
    wxTextCtrl* field = window_->Controls().titleField;
    window_->Raise();
    field->SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == field; }, 3000);
    wxUIActionSimulator sim;
    const wxRect r = field->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    PumpFor(30);
    sim.Char(WXK_F3);
  }

  void SetUp() override {
    feed_ = std::make_unique<FixtureServer>("feed_server.py");
    sites_ = std::make_unique<FixtureServer>("service_sites.py");
    WebKitBrowserHost::UseHttpProxyForAllViews(sites_->BaseUrl());
    store_ = std::make_unique<FileNameStore>(MakeTempDir("settings") + "/Quillbay");
    drafts_ = std::make_unique<PostDraftStore>(store_->SettingsFile());
    serviceChoices_ = std::make_unique<ServiceChoicesStore>(store_->SettingsFile());
    servicesFile_ = store_->Folder() + "/services.json";
    accounts_ = std::make_unique<AccountStore>(store_->SettingsFile());
    telegramChannels_ = std::make_unique<TelegramChannelStore>(store_->SettingsFile());
    previewPlaces_ = std::make_unique<PreviewPlaceStore>(store_->SettingsFile());
    historyFile_ = MakeTempDir("data") + "/history.sqlite";
    SetMessageBoxHook([this](BoxKind kind, const std::string& caption, const std::string& text) {
      boxes_.push_back({kind, caption, text});
    });
  }

  void TearDown() override {
    if (window_) {
      window_->Destroy();
      window_ = nullptr;
    }
    PumpFor(50);
    SetMessageBoxHook({});
    SetOfferAnswer(false);
  }

  // Scripts the feed's answer (windows-1251 bytes from UTF-8 text).
  void ServeFeed(const std::string& utf8) {
    feed_->Control("/_control/set?status=200&body=" + PercentEncode(Utf8ToCp1251(utf8)));
  }

  void StoreName(const std::string& name) {
    store_->OpenKey();
    store_->WriteName(name);
  }

  // Creates the window (its create handler loads the name).
  void Create() {
    MainWindowServices services{*store_, feedLimits_,  feed_->BaseUrl() + "/quillbay_advert.txt",
                                opener_, programPath_, "http://blog.quillbay.ru/"};
    services.drafts = drafts_.get();
    services.serviceChoices = serviceChoices_.get();
    services.servicesFile = servicesFile_;
    services.folderOpener = [this](const std::string& folder) { openedFolders_.push_back(folder); };
    services.accountsFile = store_->SettingsFile();
    services.secrets = secrets_;
    services.historyFile = historyFile_;
    services.networkApis[kTelegramServiceId] = telegramApi_;
    for (const auto& [id, api] : networkApis_) services.networkApis[id] = api;
    services.previewPlaces = previewPlaces_.get();
    services.wallClock = wallClock_;
    services.announcingDelay = announcingDelay_;
    services.unitCommands = unitCommands_;
    window_ = new MainWindow(services);
  }

  // The whole start: create, show handler, centring, display; waits for the
  // start page when the start-up got that far.
  void Start() {
    Create();
    RunStartUp();
    window_->CentreOnPrimaryScreen();
    window_->Show();
    PumpUntil([&] { return window_->IsShownOnScreen(); });
  }

  // The start-up's own part: it ends when the feed has answered.
  void RunStartUp() {
    window_->StartUp();
    ASSERT_TRUE(PumpUntil([&] { return window_->StartedUp(); }, 30000));
  }

  bool WaitForPageText(const std::string& text) {
    return PumpUntil([&] {
      if (window_->Browser().IsLoading()) return false;
      try {
        return RunScript(window_->Browser(), "return document.body ? document.body.innerText : '';")
                   .find(text) != std::string::npos;
      } catch (const std::exception&) {
        return false;
      }
    });
  }

  // From now on windowDestroyed_ tells whether the main window has gone.
  void WatchForDestruction() {
    windowDestroyed_ = false;
    window_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
      if (event.GetEventObject() == window_) windowDestroyed_ = true;
      event.Skip();
    });
  }

  // A simulated click in the middle of a window, scrolled into view first
  // when it lies in a scrolled column (the publishing window's rows).
  void Click(wxWindow* window) {
    ScrollIntoView(window);
    wxUIActionSimulator sim;
    const wxRect r = window->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + std::min(r.height / 2, 8));
    PumpFor(30);
    sim.MouseClick();
    PumpFor(50);
  }

  void ScrollIntoView(wxWindow* window) {
    for (wxWindow* up = window->GetParent(); up && !up->IsTopLevel(); up = up->GetParent()) {
      auto* scrolled = dynamic_cast<wxScrolledWindow*>(up);
      if (!scrolled) continue;
      int unitY = 1;
      scrolled->GetScrollPixelsPerUnit(nullptr, &unitY);
      const wxPoint inside = scrolled->ScreenToClient(window->GetScreenPosition());
      const int height = scrolled->GetClientSize().y;
      if (inside.y >= 0 && inside.y + window->GetSize().y <= height) return;
      const int top = scrolled->CalcUnscrolledPosition(inside).y;
      scrolled->Scroll(-1, std::max(0, top - height / 3) / std::max(unitY, 1));
      PumpFor(50);
      return;
    }
  }

  // The publishing window is up (made and shown).
  bool PublishingShown() const {
    return window_->Publishing() && window_->Publishing()->IsShownOnScreen();
  }
  // "опубликовать отмеченные" pressed in the publishing window, once the
  // rows' cards have their pictures (or know there are none): a card that
  // grows moves the button, as it would under a person's pointer.
  void PressPublishTicked() {
    ASSERT_TRUE(PublishingShown());
    ASSERT_TRUE(PumpUntil(
        [&] {
          for (PostRow* row : window_->Publishing()->ShownRows())
            if (row->Card()->Content().pictureLoading) return false;
          return true;
        },
        30000));
    Click(window_->Publishing()->PublishButton());
  }

  // Runs a function body in the page (the program's script world); the
  // engine's error comes back as "error: …", for conditions to compare.
  std::string Script(const std::string& body, const std::string& request = {}) {
    try {
      return RunScript(window_->Browser(), body, request);
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  }

  // The value of the page's first element that `selector` finds ("null":
  // none).
  std::string ValueAt(const std::string& selector) {
    return Script("const e = document.querySelector(request); return e ? e.value : null;",
                  selector);
  }

  // The post's four texts, typed into the window's fields.
  void SetTexts(const std::string& url, const std::string& title, const std::string& description,
                const std::string& tags) {
    window_->Controls().urlField->SetValue(wxString::FromUTF8(url));
    window_->Controls().titleField->SetValue(wxString::FromUTF8(title));
    window_->Controls().descriptionField->SetValue(wxString::FromUTF8(description));
    window_->Controls().tagsField->SetValue(wxString::FromUTF8(tags));
  }

  // Scrolls the service column to the button and clicks it.
  void ClickInColumn(wxWindow* button) {
    ScrollingColumn* column = window_->Controls().serviceColumn;
    int unitX = 0, unitY = 1;
    column->GetScrollPixelsPerUnit(&unitX, &unitY);
    column->Scroll(-1, column->CalcUnscrolledPosition(button->GetPosition()).y / unitY);
    PumpFor(50);
    Click(button);
  }

  struct Box {
    BoxKind kind;
    std::string caption, text;
  };
  std::unique_ptr<FixtureServer> feed_, sites_;
  std::unique_ptr<FileNameStore> store_;
  std::unique_ptr<PostDraftStore> drafts_;
  std::unique_ptr<ServiceChoicesStore> serviceChoices_;
  std::string servicesFile_;  // the user's services catalogue; none until a test writes it
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<PreviewPlaceStore> previewPlaces_;
  std::unique_ptr<TelegramChannelStore> telegramChannels_;
  std::string telegramApi_;  // "": Telegram's own, never reached without a channel
  // Other networks' addresses by the window services' keys.
  std::map<std::string, std::string, std::less<>> networkApis_;
  std::string historyFile_;
  // The scheduled posts' clock; none: the system's.
  std::function<std::int64_t()> wallClock_;
  // The delay of announcing by itself; none: the user's minutes.
  std::optional<std::chrono::seconds> announcingDelay_;
  // systemctl for the scheduled posts' timer; none: the timer is left alone.
  std::shared_ptr<CommandRunner> unitCommands_;
  std::shared_ptr<SecretStore> secrets_;  // none: no account can be connected
  std::vector<std::string> openedFolders_;
  // Long enough that a request held by a test outlasts the test's steps on a
  // loaded machine.
  FeedTimeLimits feedLimits_{std::chrono::seconds(10), std::chrono::seconds(10)};
  RecordingOpener opener_;
  std::string programPath_ = "/opt/quillbay/bin/quillbay";
  MainWindow* window_ = nullptr;
  std::vector<Box> boxes_;
  bool windowDestroyed_ = false;
};

}  // namespace quillbay::test
