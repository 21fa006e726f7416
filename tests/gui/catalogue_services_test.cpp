// The services of the services catalogue in the real window and engine, the
// services' sites behind the engine's proxy: a share page gets the texts in
// its address, a form from the user's file is filled, hidden services have no
// button and the next-service key passes them by, mail goes to the desktop.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "services/bookmark_services.h"
#include "services/catalogue_reading.h"
#include "support/main_window_fixture.h"
#include "support/test_files.h"
#include "widgets/accessible_description_ui.h"
#include "widgets/flat_button_ui.h"
#include "window/services_dialog_ui.h"

namespace quillbay::test {
namespace {

// The user's file: "vk" replaces the shipped one with a page of the fixture,
// "secret" is hidden in the settings, "myform" is a form whose fields have no
// ids.
constexpr const char* kUserServices = R"j({"services": [
  {"id": "vk", "name": "ВКонтакте", "colour": "#0077FF",
   "share": "http://share.test/vk?u={url}&t={title}&d={description}&g={tags}&h={hashtags}&n={hashtagnames}"},
  {"id": "secret", "name": "Secret", "share": "http://secret.test/s?u={url}"},
  {"id": "myform", "name": "Мой блог",
   "form": {"addPage": "http://form.test/new", "recognise": "http://form.test/",
            "url": "input[name=link]", "title": ".ttl", "description": "textarea[name=body]",
            "tags": "input[name=labels]", "tagStyle": "hashtags"}}
]})j";

const std::string kUrl = "http://blog.example/post?a=1&b=2#top";
const std::string kTitle = "Заголовок & \"кавычки\" + 100% = ?";
const std::string kDescription = "первая строка\nвторая #строка; 'ещё'";
const std::string kTags = "tag one, tag two,three";

std::string PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::map<std::string, std::string> QueryOf(const std::string& path) {
  std::map<std::string, std::string> values;
  std::string_view query = path;
  const std::size_t mark = query.find('?');
  if (mark == std::string_view::npos) return values;
  query.remove_prefix(mark + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    values[std::string(pair.substr(0, eq))] =
        eq == std::string_view::npos ? "" : PercentDecode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return values;
}

class CatalogueServicesTest : public MainWindowFixture {
 protected:
  // The user's file, and every service hidden but `shown` (and those the
  // file adds that are not "secret").
  void Prepare(const std::vector<std::string>& shown) {
    std::filesystem::create_directories(store_->Folder());
    WriteBytes(servicesFile_, kUserServices);
    std::vector<std::string> hidden;
    for (const auto& service : BookmarkServices()) hidden.emplace_back(service.id);
    for (const auto& service : LoadServiceCatalogues("").services) hidden.push_back(service.id);
    hidden.push_back("secret");
    std::erase_if(hidden, [&](const std::string& id) {
      return std::find(shown.begin(), shown.end(), id) != shown.end();
    });
    ASSERT_TRUE(serviceChoices_->Save({hidden, ""}));
  }

  void StartWithTexts() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
    SetTexts(kUrl, kTitle, kDescription, kTags);
    sites_->Control("/_control/reset");
  }

  // The requests the sites' server has had for `host`, in order.
  std::vector<nlohmann::json> RequestsFor(const std::string& host) {
    std::vector<nlohmann::json> found;
    for (const auto& request : nlohmann::json::parse(sites_->Control("/_control/requests")))
      if (request["host"].get<std::string>().rfind(host, 0) == 0) found.push_back(request);
    return found;
  }

  // Under Xvfb without a window manager the keyboard goes to the window
  // under the pointer: the pointer goes to the focused control first.
  void PressKey(int key, wxWindow* focus) {
    const wxRect r = focus->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    focus->SetFocus();
    // The engine's view takes the focus inside GTK, where wx may not see it.
    PumpUntil([&] { return wxWindow::FindFocus() == focus; }, 1000);
    sim.Char(key);
  }

  bool Ticked(const char* id) { return window_->ServiceButton(id)->IsTicked(); }

  // The share page's request carries the texts exactly.
  void ExpectTextsIn(const nlohmann::json& request) {
    const auto query = QueryOf(request["path"].get<std::string>());
    EXPECT_EQ(query.at("u"), kUrl);
    EXPECT_EQ(query.at("t"), kTitle);
    EXPECT_EQ(query.at("d"), kDescription);
    EXPECT_EQ(query.at("g"), "tag one, tag two, three");
    EXPECT_EQ(query.at("h"), "#tagone #tagtwo #three");
    EXPECT_EQ(query.at("n"), "tagone,tagtwo,three");
  }
};

TEST_F(CatalogueServicesTest, AShareButtonOpensItsPageWithTheTextsExactlyAndTicks) {
  Prepare({"vk", "myform"});
  StartWithTexts();
  FlatButton* button = window_->ServiceButton("vk");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->GetToolTipText().BeforeFirst('\n').utf8_string(), "ВКонтакте");
  EXPECT_FALSE(Ticked("vk"));

  ClickInColumn(button);
  ASSERT_TRUE(PumpUntil([&] { return RequestsFor("share.test").size() == 1; }));
  ExpectTextsIn(RequestsFor("share.test")[0]);
  ASSERT_TRUE(PumpUntil(
      [&] { return window_->Browser().CurrentUri().rfind("http://share.test/vk?u=", 0) == 0; }));
  EXPECT_TRUE(Ticked("vk"));
  // Its page was opened: the post is the blogger's to send.
  EXPECT_EQ(AccessibleDescription(button), "открыто");
  EXPECT_EQ(button->GetToolTipText().AfterLast('\n').utf8_string(), "открыто");
  EXPECT_EQ(drafts_->Load(window_->Lineup().ShownIds()).draft.marked,
            std::vector<std::string>{"vk"});
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(CatalogueServicesTest, AFormServiceFromTheUserFileIsFilledBySelectors) {
  Prepare({"myform"});
  StartWithTexts();
  ClickInColumn(window_->ServiceButton("myform"));
  ASSERT_TRUE(PumpUntil([&] {
    return window_->Browser().CurrentUri() == "http://form.test/new" &&
           !window_->Browser().IsLoading() && ValueAt("input[name=link]") == "";
  }));
  EXPECT_FALSE(Ticked("myform"));
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return ValueAt("input[name=link]") == kUrl; }));
  EXPECT_EQ(ValueAt(".ttl"), kTitle);
  EXPECT_EQ(ValueAt("textarea[name=body]"), kDescription);
  EXPECT_EQ(ValueAt("input[name=labels]"), "#tagone #tagtwo #three");
  EXPECT_TRUE(Ticked("myform"));
  EXPECT_EQ(AccessibleDescription(window_->ServiceButton("myform")), "заполнено");
  EXPECT_EQ(window_->ServiceButton("myform")->GetToolTipText().AfterLast('\n').utf8_string(),
            "заполнено");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(CatalogueServicesTest, TheKeyGoesThroughTheShownServicesAndPassesHiddenOnesBy) {
  Prepare({"toodoo", "vk", "email", "myform"});
  StartWithTexts();
  // A hidden service has no button.
  ASSERT_TRUE(window_->ServiceButton("secret"));
  EXPECT_FALSE(window_->ServiceButton("secret")->IsShown());
  EXPECT_FALSE(window_->ServiceButton("memori")->IsShown());
  EXPECT_TRUE(window_->ServiceButton("toodoo")->IsShownOnScreen());

  // The thirteen first: toodoo, filled once its page has loaded.
  PressKey(WXK_F3, window_->Controls().titleField);
  ASSERT_TRUE(PumpUntil([&] { return Ticked("toodoo"); }));
  // Then the share page, with the texts.
  PressKey(WXK_F3, window_->Controls().titleField);
  ASSERT_TRUE(PumpUntil([&] { return RequestsFor("share.test").size() == 1; }));
  ExpectTextsIn(RequestsFor("share.test")[0]);
  EXPECT_TRUE(Ticked("vk"));
  // Mail goes to the desktop.
  PressKey(WXK_F3, window_->Controls().titleField);
  ASSERT_TRUE(PumpUntil([&] { return opener_.opened.size() == 1; }));
  EXPECT_EQ(opener_.opened[0].rfind("mailto:?subject=", 0), 0u) << opener_.opened[0];
  EXPECT_TRUE(Ticked("email"));
  // "secret" comes before "myform" in the column and is passed by.
  PressKey(WXK_F3, window_->Controls().titleField);
  ASSERT_TRUE(PumpUntil([&] { return ValueAt("input[name=link]") == kUrl; }));
  EXPECT_EQ(ValueAt("input[name=labels]"), "#tagone #tagtwo #three");
  ASSERT_TRUE(PumpUntil([&] { return Ticked("myform"); }));
  EXPECT_TRUE(RequestsFor("secret.test").empty());

  // Every shown service has its tick: the key opens nothing more.
  const int loads = window_->Browser().FinishedLoads();
  const std::size_t requests = nlohmann::json::parse(sites_->Control("/_control/requests")).size();
  wxTextCtrl* title = window_->Controls().titleField;
  PressKey(WXK_F3, title);
  title->SetInsertionPointEnd();
  // A key typed after it arrives after it: once the title shows it, the F3
  // has been handled.
  wxUIActionSimulator().Char('x');
  ASSERT_TRUE(PumpUntil([&] { return title->GetValue().EndsWith("x"); }));
  EXPECT_EQ(title->GetValue().utf8_string(), kTitle + "x");
  EXPECT_EQ(window_->Browser().FinishedLoads(), loads);
  EXPECT_EQ(nlohmann::json::parse(sites_->Control("/_control/requests")).size(), requests);
  EXPECT_EQ(opener_.opened.size(), 1u);
  EXPECT_EQ(window_->Round().MarkedIds(),
            (std::vector<std::string>{"toodoo", "vk", "email", "myform"}));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(CatalogueServicesTest, MailGoesToTheLinkOpenerAndNotIntoTheView) {
  Prepare({"email"});
  StartWithTexts();
  const std::string before = window_->Browser().CurrentUri();
  const int loads = window_->Browser().FinishedLoads();
  ClickInColumn(window_->ServiceButton("email"));
  ASSERT_TRUE(PumpUntil([&] { return opener_.opened.size() == 1; }));
  const std::string& address = opener_.opened[0];
  ASSERT_EQ(address.rfind("mailto:?subject=", 0), 0u) << address;
  const auto query = QueryOf(address);
  EXPECT_EQ(query.at("subject"), kTitle);
  EXPECT_EQ(query.at("body"), kTitle + "\n" + kUrl + "\n\n" + kDescription);
  EXPECT_EQ(window_->Browser().CurrentUri(), before);
  EXPECT_EQ(window_->Browser().FinishedLoads(), loads);
  EXPECT_FALSE(window_->Browser().IsLoading());
  EXPECT_TRUE(Ticked("email"));
}

TEST_F(CatalogueServicesTest, TheServicesDialogShowsAndHidesButtonsAndKeepsTheServer) {
  Prepare({"vk", "telegram", "mastodon"});
  StartWithTexts();
  ClickInColumn(window_->Controls().servicesButton);
  ServicesDialog* dialog = window_->ServicesDialogWindow();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(PumpUntil([&] { return dialog->IsShown(); }));
  // With no window manager the dialog stays where it was centred, which
  // with narrower fonts covers the column's buttons the test clicks next:
  // moved aside, as a user would move it.
  dialog->Move(window_->Controls().serviceColumn->GetScreenRect().GetRight() + 8,
               dialog->GetScreenPosition().y);
  wxCheckBox* telegram = dialog->CheckBox("telegram");
  ASSERT_TRUE(telegram);
  EXPECT_TRUE(telegram->GetValue());
  EXPECT_FALSE(dialog->CheckBox("memori")->GetValue());

  const auto toggle = [](wxCheckBox* box) {
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(box->GetValue() ? 1 : 0);
    box->ProcessWindowEvent(event);
  };
  toggle(telegram);
  EXPECT_FALSE(window_->ServiceButton("telegram")->IsShown());
  toggle(dialog->CheckBox("memori"));
  EXPECT_TRUE(window_->ServiceButton("memori")->IsShown());
  const ServiceChoices kept = serviceChoices_->Load().choices;
  EXPECT_NE(std::find(kept.hidden.begin(), kept.hidden.end(), "telegram"), kept.hidden.end());
  EXPECT_EQ(std::find(kept.hidden.begin(), kept.hidden.end(), "memori"), kept.hidden.end());

  // No server yet: the Mastodon button says where to give one.
  ClickInColumn(window_->ServiceButton("mastodon"));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find("сервисы"), std::string::npos);
  EXPECT_FALSE(Ticked("mastodon"));

  dialog->InstanceField()->SetValue("evil.example/path?x=");
  EXPECT_FALSE(dialog->InstanceHint()->GetLabel().empty());
  EXPECT_EQ(window_->ShareServer(), "");
  dialog->InstanceField()->SetValue("social.example:8443");
  EXPECT_TRUE(dialog->InstanceHint()->GetLabel().empty());
  EXPECT_EQ(window_->ShareServer(), "social.example:8443");
  dialog->Hide();
  EXPECT_EQ(serviceChoices_->Load().choices.shareServer, "social.example:8443");
  EXPECT_NE(ReadBytes(store_->SettingsFile()).find("[Name]\nValue=Анна\n"), std::string::npos);
}

TEST_F(CatalogueServicesTest, ABrokenUserFileIsToldOnceAndTheShippedServicesWork) {
  std::filesystem::create_directories(store_->Folder());
  WriteBytes(servicesFile_, "{\"services\": [\n  {\"id\": \"mine\",\n  ]}");
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find(servicesFile_ + ", строка 3, столбец 3"), std::string::npos)
      << boxes_[0].text;
  EXPECT_FALSE(window_->ServiceButton("mine"));
  ASSERT_TRUE(window_->ServiceButton("telegram"));
  EXPECT_TRUE(window_->ServiceButton("telegram")->IsShown());
  EXPECT_EQ(window_->Lineup().All().size(),
            kServiceCount + LoadServiceCatalogues("").services.size());
}

// Mastodon with no server: its notice offers the server's field, and the
// next-service key goes on past it to the next service instead of showing
// the same notice again, until a server is given.
TEST_F(CatalogueServicesTest, TheKeyPassesMastodonWithoutAServerAfterItsNotice) {
  Prepare({"mastodon", "myform"});
  StartWithTexts();
  const std::size_t mastodon = *window_->Round().IndexOf("mastodon");
  PressKey(WXK_F3, window_->Controls().titleField);
  ASSERT_TRUE(PumpUntil([&] { return boxes_.size() == 1; }));
  EXPECT_EQ(boxes_[0].kind, BoxKind::kOffer);
  EXPECT_EQ(boxes_[0].text, "Укажите свой сервер Mastodon в окне «сервисы» (F10).");
  EXPECT_FALSE(Ticked("mastodon"));
  // Declined: no dialog.
  EXPECT_FALSE(window_->ServicesDialogWindow());

  // The next press fills the form service after it, and says nothing more.
  PressKey(WXK_F3, window_->Controls().titleField);
  ASSERT_TRUE(PumpUntil([&] { return Ticked("myform"); }));
  EXPECT_EQ(ValueAt("input[name=link]"), kUrl);
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_FALSE(Ticked("mastodon"));
  EXPECT_TRUE(window_->Round().IsUnopenable(mastodon));

  // Its button still tries; taking the offer opens the dialog at the
  // server's field, and a server given brings it back into the round.
  SetOfferAnswer(true);
  ClickInColumn(window_->ServiceButton("mastodon"));
  ASSERT_TRUE(PumpUntil([&] { return boxes_.size() == 2; }));
  ServicesDialog* dialog = window_->ServicesDialogWindow();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(PumpUntil([&] { return dialog->IsShown(); }));
  // The keyboard goes to the field once the dialog is active (with no
  // window manager under Xvfb, nothing makes it so).
  EXPECT_TRUE(PumpUntil([&] {
    return gtk_window_get_focus(GTK_WINDOW(dialog->GetHandle())) ==
           dialog->InstanceField()->GetHandle();
  }));
  dialog->InstanceField()->SetValue("social.example");
  EXPECT_EQ(window_->ShareServer(), "social.example");
  EXPECT_FALSE(window_->Round().IsUnopenable(mastodon));
}

// The desktop has no program for a hand-off (no mail program): the blogger
// is told which service, it gets no tick, and the next-service key passes
// it over until the round changes; once the desktop takes it, it ticks.
TEST_F(CatalogueServicesTest, AHandOffTheDesktopRefusesGivesANoticeAndNoTick) {
  Prepare({"email", "myform"});
  StartWithTexts();
  opener_.refuse = true;
  ClickInColumn(window_->ServiceButton("email"));
  ASSERT_TRUE(PumpUntil([&] { return opener_.opened.size() == 1; }));
  ASSERT_TRUE(PumpUntil([&] { return boxes_.size() == 1; }));
  EXPECT_EQ(boxes_[0].kind, BoxKind::kNotice);
  EXPECT_EQ(boxes_[0].text,
            "«e-mail» не открыт: на компьютере нет программы для адресов «mailto:».");
  EXPECT_FALSE(Ticked("email"));
  EXPECT_EQ(drafts_->Load(window_->Lineup().ShownIds()).draft.marked, std::vector<std::string>{});

  // The key goes past it to the form service.
  PressKey(WXK_F3, window_->Controls().titleField);
  ASSERT_TRUE(PumpUntil([&] { return Ticked("myform"); }));
  EXPECT_EQ(opener_.opened.size(), 1u);
  EXPECT_EQ(boxes_.size(), 1u);

  // A new round tries it again.
  window_->Controls().urlField->SetValue("http://blog.example/next");
  PressKey(WXK_F3, window_->Controls().titleField);
  ASSERT_TRUE(PumpUntil([&] { return opener_.opened.size() == 2; }));
  ASSERT_TRUE(PumpUntil([&] { return boxes_.size() == 2; }));
  EXPECT_FALSE(Ticked("email"));

  opener_.refuse = false;
  ClickInColumn(window_->ServiceButton("email"));
  ASSERT_TRUE(PumpUntil([&] { return Ticked("email"); }));
  EXPECT_EQ(opener_.opened.size(), 3u);
  EXPECT_EQ(AccessibleDescription(window_->ServiceButton("email")), "открыто");
  EXPECT_EQ(boxes_.size(), 2u);
}

// A services file that fails to load once hides its services for that run,
// not their ticks: the marks stay in the settings through that run's saves
// and come back once the file is mended.
TEST_F(CatalogueServicesTest, TicksOfServicesOfABrokenFileComeBackOnceItIsMended) {
  Prepare({"myform", "email"});
  StartWithTexts();
  ClickInColumn(window_->ServiceButton("myform"));
  ASSERT_TRUE(PumpUntil([&] {
    return window_->Browser().CurrentUri() == "http://form.test/new" &&
           !window_->Browser().IsLoading() && ValueAt("input[name=link]") == "";
  }));
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return Ticked("myform"); }));
  window_->Destroy();
  window_ = nullptr;
  PumpFor(100);

  WriteBytes(servicesFile_, "{\"services\": [\n  {\"id\": \"mine\",\n  ]}");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_FALSE(window_->ServiceButton("myform"));
  // A save of this run: the mark it cannot show is kept.
  ClickInColumn(window_->ServiceButton("email"));
  ASSERT_TRUE(PumpUntil([&] { return Ticked("email"); }));
  EXPECT_EQ(drafts_->Load().draft.marked, (std::vector<std::string>{"email", "myform"}));
  window_->Destroy();
  window_ = nullptr;
  PumpFor(100);

  WriteBytes(servicesFile_, kUserServices);
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  EXPECT_TRUE(Ticked("myform"));
  EXPECT_TRUE(Ticked("email"));
  EXPECT_EQ(boxes_.size(), 1u);
}

}  // namespace
}  // namespace quillbay::test
