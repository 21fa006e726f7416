#pragma once
// What the posting benches share: the three networks' servers on loopback
// (the strict Mastodon and Telegram test servers, and the reference Bluesky
// PDS started as the pds tests start it, behind the tests' proxy), an
// account connected on each, and the main window made on them. Needs the
// keyring of a D-Bus session of its own (tests/pds/with_keyring.sh) and a
// display.
#include <glib.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "networks/bluesky/bluesky_account.h"
#include "networks/mastodon/mastodon_account.h"
#include "networks/telegram/telegram_channel.h"
#include "networks/telegram/telegram_channel_store.h"
#include "pds_support.h"
#include "posting/network_part_ui.h"
#include "posting/post_row_ui.h"
#include "posting/publishing_window_ui.h"
#include "profile/file_name_store.h"
#include "profile/service_choices_store.h"
#include "publishing/http_exchange.h"
#include "publishing/secret_store.h"
#include "services/share_texts.h"
#include "support/account_store.h"
#include "support/fixture_server.h"
#include "support/gui_support.h"
#include "support/recording_link_opener.h"
#include "support/test_environment.h"
#include "window/main_window_ui.h"

namespace quillbay::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Ticks every 10 ms and keeps the largest gap between two ticks.
class GapTimer : public wxTimer {
 public:
  void Begin() {
    begun_ = last_ = Clock::now();
    largest_ = {};
    Start(10);
  }
  double LargestMs() const { return Ms(largest_); }
  // When the largest gap began, from Begin().
  double LargestFromMs() const { return Ms(largestFrom_ - begun_); }

 private:
  void Notify() override {
    const auto now = Clock::now();
    if (now - last_ > largest_) {
      largest_ = now - last_;
      largestFrom_ = last_;
    }
    last_ = now;
  }
  Clock::time_point begun_, last_, largestFrom_;
  Clock::duration largest_{};
};

// Runs the event loop until `done` holds, without the test helpers' naps
// (they would be part of what is measured); false after `limitMs`. Some
// timer must be running so that the loop wakes to look at the clock.
inline bool RunUntil(const std::function<bool()>& done, int limitMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (Clock::now() >= end) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

// The reference PDS (a PLC directory and a PDS on 127.0.0.1), started and
// stopped by the pds group's own scripts, its state in a folder of its own.
class PdsNetwork {
 public:
  PdsNetwork() : state_(test::MakeTempDir("pds-network")) {
    const std::string start = std::string(QB_PDS_SCRIPTS) + "/start_network.sh '" + state_ + "' '" +
                              QB_PDS_TOOLS + "' >/dev/null";
    if (std::system(start.c_str()) != 0) throw std::runtime_error("the PDS did not start");
    setenv("QB_PDS_STATE", state_.c_str(), 1);
  }
  ~PdsNetwork() {
    const std::string stop = std::string(QB_PDS_SCRIPTS) + "/stop_network.sh '" + state_ + "'";
    if (std::system(stop.c_str()) != 0) std::fprintf(stderr, "the PDS did not stop\n");
  }
  PdsNetwork(const PdsNetwork&) = delete;
  PdsNetwork& operator=(const PdsNetwork&) = delete;

 private:
  std::string state_;
};

inline constexpr const char* kToken = "123456:ABCdefGHIjklMNOpqrSTUvwxYZ0123456789ab";
inline constexpr const char* kChannel = "@quillbay_news";

// The servers, the accounts and the window's services; the window itself
// is the caller's.
class NetworkDesk {
 public:
  NetworkDesk()
      : proxy_("pds_proxy.py", {test::PdsAddress()}), telegram_("telegram_server.py", {kToken}) {
    store_ = std::make_unique<FileNameStore>(test::MakeTempDir("settings") + "/Quillbay");
    store_->OpenKey();
    store_->WriteName("Анна");
    historyFile_ = test::MakeTempDir("data") + "/history.sqlite";
    AccountStore accounts(store_->SettingsFile());
    CurlExchanger http;
    ConnectTelegramChannel(http, *keyring_, telegram_.BaseUrl(), kToken, kChannel);
    if (!TelegramChannelStore(store_->SettingsFile()).Save(kChannel))
      throw std::runtime_error("the channel was not kept");
    accounts.SaveMastodon(KeptAccount{SignInToMastodon(http), mastodon_.BaseUrl()});
    const test::PdsAccount account = test::MakeAccount("bench");
    ConnectBlueskyAccount(http, *keyring_, proxy_.BaseUrl(), account.handle, account.appPassword);
    accounts.Save(KeptAccount{account.handle, proxy_.BaseUrl()});
  }

  // Each network's answer to a post comes after so long.
  void SetDelays(int blueskyMs, int mastodonMs, int telegramMs) {
    proxy_.Control("/_control/create-delay?ms=" + std::to_string(blueskyMs));
    mastodon_.Control("/_control/post-delay?ms=" + std::to_string(mastodonMs));
    telegram_.Control("/_control/post-delay?ms=" + std::to_string(telegramMs));
  }

  MainWindow* MakeWindow(ServiceChoicesStore* choices = nullptr) {
    MainWindowServices services{*store_,
                                FeedTimeLimits{},
                                feed_.BaseUrl() + "/quillbay_advert.txt",
                                opener_,
                                "/opt/quillbay/bin/quillbay",
                                "http://blog.quillbay.ru/"};
    services.serviceChoices = choices;
    services.accountsFile = store_->SettingsFile();
    services.secrets = keyring_;
    services.historyFile = historyFile_;
    services.networkApis[kTelegramServiceId] = telegram_.BaseUrl();
    return new MainWindow(services);
  }

  // An article the proxy serves, with its picture, for the posts' cards.
  std::string ArticleUrl(int n) const {
    return proxy_.BaseUrl() + "/article/" + std::to_string(n) + "?bench=1";
  }
  const std::string& HistoryFile() const { return historyFile_; }
  const FileNameStore& Store() const { return *store_; }

 private:
  // The sign-in as the view does it, with the server's login form answered
  // here; the account's name.
  std::string SignInToMastodon(HttpExchanger& http) {
    const std::string server = mastodon_.BaseUrl();
    const MastodonSignIn signIn =
        BeginMastodonSignIn(server, MastodonAppFor(http, *keyring_, server));
    HttpExchange form;
    form.method = "POST";
    form.url = server + "/oauth/authorize";
    form.headers = {"Content-Type: application/x-www-form-urlencoded"};
    form.body = signIn.authorizeUrl.substr(signIn.authorizeUrl.find('?') + 1) +
                "&username=alice&password=" + PercentEncodeQueryValue("correct horse") +
                "&decision=allow";
    const HttpReply answer = http.Exchange(form, {});
    const SignInRedirect redirect = ReadSignInRedirect(signIn, answer.headers.at("location"));
    if (redirect.kind != SignInRedirect::Kind::kCode)
      throw std::runtime_error("Mastodon's sign-in gave no code");
    return FinishMastodonSignIn(http, *keyring_, signIn, redirect.code).name;
  }

  test::FixtureServer feed_{"feed_server.py"};
  test::FixtureServer mastodon_{"mastodon_server.py"};
  test::FixtureServer proxy_;
  test::FixtureServer telegram_;
  std::shared_ptr<KeyringSecretStore> keyring_ = std::make_shared<KeyringSecretStore>();
  std::unique_ptr<FileNameStore> store_;
  std::string historyFile_;
  test::RecordingOpener opener_;
};

// The main window made, started and shown.
inline MainWindow* ShowWindow(NetworkDesk& desk, ServiceChoicesStore* choices = nullptr) {
  MainWindow* window = desk.MakeWindow(choices);
  bool ready = false;
  window->StartUp([&] { ready = true; });
  if (!test::PumpUntil([&] { return ready; }, 60000)) throw std::runtime_error("no start-up");
  window->CentreOnPrimaryScreen();
  window->Show();
  test::PumpUntil([&] { return window->IsShownOnScreen(); });
  return window;
}

inline void SetTexts(MainWindow& window, const std::string& url, int n) {
  window.Controls().urlField->SetValue(wxString::FromUTF8(url));
  window.Controls().titleField->SetValue(wxString::FromUTF8("Заметка номер " + std::to_string(n)));
  window.Controls().descriptionField->SetValue(
      wxString::FromUTF8("Короткий рассказ о неделе: прогулки, книги и встречи."));
  window.Controls().tagsField->SetValue(wxString::FromUTF8("заметки, жизнь"));
}

inline bool Posted(const PostRow* row) {
  return row && row->StateLine()->GetLabel().utf8_string().rfind("опубликовано", 0) == 0;
}

// "опубликовать отмеченные" as its handler gets the click.
inline void PressPublishTicked(PublishingWindow& publishing) {
  wxButton* button = publishing.PublishButton();
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

struct Round {
  double ms = 0;
  double largestGapMs = 0;
};

// One post of article `n` on the rows ticked (`only`: that network's row
// alone), from the press to the last of them published.
inline Round PostOnce(MainWindow& window, NetworkDesk& desk, int n, const NetworkPart* only,
                      bool log = true) {
  SetTexts(window, desk.ArticleUrl(n), n);
  // The rows are made anew from the texts as the window opens.
  window.OpenPublishing();
  PublishingWindow& publishing = *window.Publishing();
  std::vector<NetworkPart*> going;
  for (const auto& part : window.Networks()) {
    PostRow* row = publishing.RowOf(part->Id());
    if (!row || !row->IsShown()) continue;
    row->SetTicked(!only || part.get() == only);
    if (row->Ticked()) going.push_back(part.get());
  }
  // The new address's rows are read from the history and the card fetched
  // before they can go.
  if (!test::PumpUntil(
          [&] {
            return std::all_of(going.begin(), going.end(),
                               [](const NetworkPart* p) { return p->CanPublish(); });
          },
          30000))
    throw std::runtime_error("the rows are not ready for article " + std::to_string(n));
  test::PumpFor(200);  // what the new texts started settles first
  GapTimer gaps;
  gaps.Begin();
  const auto t0 = Clock::now();
  PressPublishTicked(publishing);
  const double pressMs = Ms(Clock::now() - t0);
  const bool done = RunUntil(
      [&] {
        return std::all_of(going.begin(), going.end(),
                           [&](const NetworkPart* p) { return Posted(publishing.RowOf(p->Id())); });
      },
      30000);
  const double ms = Ms(Clock::now() - t0);
  gaps.Stop();
  if (!done) {
    for (NetworkPart* part : going)
      std::fprintf(stderr, "%s: %s / %s\n", std::string(part->Id()).c_str(),
                   publishing.RowOf(part->Id())->StateLine()->GetLabel().utf8_string().c_str(),
                   publishing.RowOf(part->Id())->NoticeText().c_str());
    throw std::runtime_error("not every row was published");
  }
  if (log)
    std::fprintf(stderr,
                 "%s: %.0f ms (the press's handler %.1f ms), longest gap %.1f ms from %.0f ms "
                 "after the press\n",
                 only ? "alone" : "all", ms, pressMs, gaps.LargestMs(), gaps.LargestFromMs());
  return {ms, gaps.LargestMs()};
}

}  // namespace quillbay::bench
