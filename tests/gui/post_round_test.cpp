// A post's round through the services in the real window and engine: marks
// after a fill, the next-service key, and the texts kept over a restart.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "services/bookmark_services.h"
#include "services/catalogue_reading.h"
#include "support/main_window_fixture.h"
#include "widgets/accessible_description_ui.h"
#include "widgets/dock_splitter_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/text_label_ui.h"

namespace quillbay::test {
namespace {

constexpr const char* kPostUrl = "http://blog.example/2008/05/post.html";
const wxColour kLinkColour(0x25, 0x7A, 0xAD);

std::size_t IndexOf(const char* id) { return FindService(id) - BookmarkServices().data(); }

class PostRoundTest : public MainWindowFixture {
 protected:
  void StartWithTexts() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
    SetTexts(kPostUrl, "Заголовок", "Описание", "блог, заметки");
  }

  // Opens a service with its button and waits for its page.
  void Open(const char* id) {
    Click(window_->ServiceButton(IndexOf(id)));
    WaitForLoaded(FindService(id)->AddPageAddress());
  }

  void WaitForLoaded(const std::string& prefix) {
    ASSERT_TRUE(PumpUntil([&] {
      return window_->Browser().CurrentUri().rfind(prefix, 0) == 0 &&
             !window_->Browser().IsLoading() && Script("return document.readyState;") == "complete";
    })) << "still on "
        << window_->Browser().CurrentUri();
  }

  std::string ValueOf(const std::string& id) {
    return Script("const e = document.getElementById(request); return e ? e.value : null;", id);
  }

  // The services whose buttons show a mark, by id; each marked button's
  // accessible description and tooltip say it was filled, and no other's
  // does.
  std::vector<std::string> Marked() {
    std::vector<std::string> ids;
    for (std::size_t k = 0; k < kServiceCount; ++k) {
      FlatButton* button = window_->ServiceButton(k);
      const std::string tooltip = button->GetToolTipText().utf8_string();
      EXPECT_EQ(AccessibleDescription(button), button->IsTicked() ? "заполнено" : tooltip)
          << button->GetName();
      EXPECT_EQ(tooltip.ends_with("\nзаполнено"), button->IsTicked()) << tooltip;
      if (button->IsTicked()) ids.emplace_back(BookmarkServices()[k].id);
    }
    return ids;
  }

  // Under Xvfb without a window manager the keyboard goes to the window
  // under the pointer: the pointer goes to the focused control first.
  void PressKey(int key, wxWindow* focus) {
    PlacePointer(focus);
    focus->SetFocus();
    // The engine's view takes the focus inside GTK, where wx may not see it.
    PumpUntil([&] { return wxWindow::FindFocus() == focus; }, 1000);
    wxUIActionSimulator sim;
    sim.Char(key);
  }

  void PlacePointer(wxWindow* over) {
    const wxRect r = over->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(r.x + std::max(1, std::min(r.width / 2, 40)), r.y + std::max(1, r.height / 2));
    PumpFor(30);
  }

  // Keeps the page's own script busy for `ms` from its next turn: the
  // program's script calls wait that long for their answers. Returns when
  // the page has set its timer, before the busy spell.
  void BusyPage(int ms) {
    const std::string script = "setTimeout(() => { const t = Date.now(); while (Date.now() - t < " +
                               std::to_string(ms) + ") {} }, 0);";
    bool set = false;
    webkit_web_view_evaluate_javascript(
        window_->Browser().NativeView(), script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer flag) {
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
          if (value) g_object_unref(value);
          *static_cast<bool*>(flag) = true;
        },
        &set);
    ASSERT_TRUE(PumpUntil([&] { return set; }));
  }

  // The draft on disk holds `title`: a fill (or a close) has ended since it
  // was typed.
  bool SavedTitleIs(const std::string& title) { return drafts_->Load().draft.title == title; }

  std::string SettingsText() {
    std::ifstream in(store_->SettingsFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

using Ids = std::vector<std::string>;

TEST_F(PostRoundTest, AMarkComesAfterTheFillThatCompletesAService) {
  StartWithTexts();
  EXPECT_EQ(Marked(), Ids{});

  Open("memori");
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return ValueOf("u_data[url]") == kPostUrl; }));
  EXPECT_EQ(Marked(), Ids{"memori"});

  // Two steps: no mark after the first, one after the second.
  Open("vaau");
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return boxes_.size() == 1; }));
  EXPECT_EQ(Marked(), Ids{"memori"});
  WaitForLoaded("http://www.vaau.ru/submit/step2?storyUrl=");
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return ValueOf("storyTitle") == "Заголовок"; }));
  EXPECT_EQ(Marked(), (Ids{"memori", "vaau"}));

  // A fill on a page without the service's fields marks nothing.
  Click(window_->Controls().writeLink);
  ASSERT_TRUE(WaitForPageText("E-mail"));
  Open("toodoo");
  ASSERT_TRUE(RunScript(window_->Browser(), "document.body.innerHTML = ''; return 'ok';") == "ok");
  // The draft is saved when a fill has ended: a new title shows the press
  // arrived and its fill is over.
  window_->Controls().titleField->SetValue(wxString::FromUTF8("Другой заголовок"));
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return SavedTitleIs("Другой заголовок"); }));
  EXPECT_FALSE(window_->FillRunning());
  EXPECT_EQ(Marked(), (Ids{"memori", "vaau"}));
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(PostRoundTest, EditingTheUrlStartsANewRoundAndOtherFieldsDoNot) {
  StartWithTexts();
  Open("memori");
  struct Edit {
    wxTextCtrl* MainWindowControls::*field;
    bool clears;
  };
  const Edit edits[] = {{&MainWindowControls::titleField, false},
                        {&MainWindowControls::descriptionField, false},
                        {&MainWindowControls::tagsField, false},
                        {&MainWindowControls::urlField, true}};
  for (const auto& edit : edits) {
    wxTextCtrl* field = window_->Controls().*edit.field;
    SCOPED_TRACE(field->GetName().utf8_string());
    Click(window_->Controls().fillButton);
    ASSERT_TRUE(PumpUntil([&] { return Marked() == Ids{"memori"}; }));
    PlacePointer(field);
    field->SetFocus();
    field->SetInsertionPointEnd();
    wxUIActionSimulator sim;
    sim.Text("x");
    ASSERT_TRUE(PumpUntil([&] { return field->GetValue().EndsWith("x"); }));
    PumpFor(50);
    EXPECT_EQ(Marked(), edit.clears ? Ids{} : Ids{"memori"});
  }
  // The new round's marks are for the new address.
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return Marked() == Ids{"memori"}; }));
  EXPECT_EQ(window_->Round().Url(), std::string(kPostUrl) + "x");
}

TEST_F(PostRoundTest, TheTickSitsInTheBlankCornerInTheLinkColour) {
  Create();
  window_->Show();
  ASSERT_TRUE(PumpUntil([&] { return window_->IsShownOnScreen(); }));
  auto render = [](FlatButton* button) {
    wxBitmap bitmap(button->GetClientSize());
    wxMemoryDC dc(bitmap);
    button->Render(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
  };
  for (std::size_t k = 0; k < kServiceCount; ++k) {
    FlatButton* button = window_->ServiceButton(k);
    SCOPED_TRACE(button->GetName().utf8_string());
    EXPECT_NE(button->GetToolTipText().Find("F3"), wxNOT_FOUND);
    const wxRect before = button->GetRect();
    const wxImage plain = render(button);
    button->SetTicked(true);
    const wxImage ticked = render(button);
    EXPECT_EQ(button->GetRect(), before);
    int changed = 0;
    for (int y = 0; y < plain.GetHeight(); ++y) {
      for (int x = 0; x < plain.GetWidth(); ++x) {
        const wxColour was(plain.GetRed(x, y), plain.GetGreen(x, y), plain.GetBlue(x, y));
        const wxColour now(ticked.GetRed(x, y), ticked.GetGreen(x, y), ticked.GetBlue(x, y));
        if (was == now) continue;
        ++changed;
        // Only blank pixels of the corner right of the logo turn blue.
        EXPECT_EQ(now, kLinkColour) << x << "," << y;
        EXPECT_EQ(was, *wxWHITE) << x << "," << y;
        EXPECT_GE(x, plain.GetWidth() - 12);
        EXPECT_GE(y, plain.GetHeight() - 10);
      }
    }
    EXPECT_GE(changed, 20);
    // Without the tick it is drawn as before, pixel for pixel.
    button->SetTicked(false);
    const wxImage unticked = render(button);
    ASSERT_EQ(unticked.GetSize(), plain.GetSize());
    EXPECT_TRUE(std::equal(plain.GetData(),
                           plain.GetData() + plain.GetWidth() * plain.GetHeight() * 3,
                           unticked.GetData()));
  }
}

TEST_F(PostRoundTest, TheKeyOpensTheNextServiceWithoutAMarkAndFillsItOnceLoaded) {
  ASSERT_TRUE(drafts_->Save({kPostUrl, "Заголовок", "Описание", "блог", {"memori", "moemesto"}}));
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  EXPECT_EQ(Marked(), (Ids{"memori", "moemesto"}));
  // Both panels closed: no button and no field is on show.
  window_->Controls().serviceColumnSplitter->MovePanelTo(0);
  window_->Controls().bottomPanelSplitter->MovePanelTo(0);
  ASSERT_EQ(window_->Controls().serviceColumn->GetSize().x, 0);
  ASSERT_EQ(window_->Controls().bottomPanel->GetSize().y, 0);
  sites_->Control("/_control/reset");

  PressKey(WXK_F3, window_->Browser().Control());
  ASSERT_TRUE(PumpUntil([&] { return ValueOf("dig_url") == kPostUrl; }));
  EXPECT_EQ(window_->Browser().CurrentUri(), "http://toodoo.ru/digest/discuss");
  EXPECT_EQ(ValueOf("dig_title"), "Заголовок");
  EXPECT_EQ(ValueOf("comment"), "Описание");
  EXPECT_EQ(Marked(), (Ids{"memori", "moemesto", "toodoo"}));
  const std::string requests = sites_->Control("/_control/requests");
  EXPECT_EQ(CountOf(requests, "\"host\": \""), 1u) << requests;
  // Saved after the fill.
  EXPECT_EQ(drafts_->Load().draft.marked, (Ids{"memori", "moemesto", "toodoo"}));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(PostRoundTest, TheKeyRunsATwoStepServicesFirstStepAndOpensNothingWhenAllAreMarked) {
  Ids allButVaau;
  for (const auto& service : BookmarkServices())
    if (service.id != "vaau") allButVaau.emplace_back(service.id);
  // The shipped services beyond the thirteen are in the round too.
  for (const auto& service : LoadServiceCatalogues("").services) allButVaau.push_back(service.id);
  ASSERT_TRUE(drafts_->Save({kPostUrl, "Заголовок", "Описание", "блог", allButVaau}));
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));

  PressKey(WXK_F3, window_->Controls().titleField);
  ASSERT_TRUE(PumpUntil([&] { return boxes_.size() == 1; }));
  EXPECT_EQ(boxes_[0].text, "В Шаге 2 нажмите еще раз \"заполнить поля\" и выберите категорию");
  WaitForLoaded("http://www.vaau.ru/submit/step2?storyUrl=");
  EXPECT_EQ(window_->Round().NextUnmarked(), IndexOf("vaau"));
  // The second step is the user's press, as always.
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return ValueOf("storyTitle") == "Заголовок"; }));
  EXPECT_EQ(Marked().size(), kServiceCount);

  sites_->Control("/_control/reset");
  const int loads = window_->Browser().FinishedLoads();
  wxTextCtrl* title = window_->Controls().titleField;
  title->SetInsertionPointEnd();
  PressKey(WXK_F3, title);
  title->SetInsertionPointEnd();
  // A key typed after it arrives after it: once the title shows it, the
  // F3 has been handled.
  wxUIActionSimulator().Char('x');
  ASSERT_TRUE(PumpUntil([&] { return title->GetValue().EndsWith("x"); }));
  EXPECT_EQ(window_->Browser().FinishedLoads(), loads);
  EXPECT_FALSE(window_->Browser().IsLoading());
  EXPECT_EQ(sites_->Control("/_control/requests"), "[]");
  // The key typed nothing itself.
  EXPECT_EQ(title->GetValue(), wxString::FromUTF8("Заголовокx"));
}

TEST_F(PostRoundTest, AButtonPressDuringASlowStepWritesNothingIntoTheNewPage) {
  // yandex and bobrdobr share their element ids: a step of the yandex page
  // that reached the bobrdobr page would write there.
  StartWithTexts();
  Open("yandex");
  BusyPage(1500);
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return window_->FillRunning(); }, 1000))
      << "the step did not wait for the busy page";
  Click(window_->ServiceButton(IndexOf("bobrdobr")));
  WaitForLoaded(FindService("bobrdobr")->AddPageAddress());
  ASSERT_TRUE(PumpUntil([&] { return !window_->FillRunning(); }));
  for (const char* id : {"url", "name", "description", "tags"}) EXPECT_EQ(ValueOf(id), "") << id;
  EXPECT_EQ(Marked(), Ids{});
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(PostRoundTest, TheKeyDuringAFillFillsTheServiceAfterIt) {
  ASSERT_TRUE(drafts_->Save({kPostUrl, "Заголовок", "Описание", "блог", {"memori"}}));
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  Open("moemesto");
  BusyPage(1000);
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return window_->FillRunning(); }, 1000));
  PressKey(WXK_F3, window_->Controls().titleField);
  // The key waits for the fill of moemesto, then opens and fills the next.
  ASSERT_TRUE(PumpUntil([&] { return ValueOf("dig_url") == kPostUrl; }, 20000))
      << window_->Browser().CurrentUri();
  EXPECT_EQ(window_->Browser().CurrentUri(), FindService("toodoo")->AddPageAddress());
  EXPECT_EQ(ValueOf("dig_title"), "Заголовок");
  ASSERT_TRUE(PumpUntil([&] {
    return Marked() == Ids{"memori", "moemesto", "toodoo"};
  })) << ::testing::PrintToString(Marked());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(PostRoundTest, ATwoStepServiceBetweenItsStepsIsPassedOverAndItsButtonStartsItAgain) {
  struct Case {
    const char* service;
    const char* secondPage;
    const char* next;       // the other service without a mark
    const char* nextField;  // where the next service's page takes the address
  };
  const Case cases[] = {
      {"vaau", "http://www.vaau.ru/submit/step2?storyUrl=", "myelect",
       "ctl00$ContentPlaceHolder1$tbxWebsite"},
      {"lopas", "http://www.lopas.ru/add_story.php/step2?story_url=", "memori", "u_data[url]"},
      {"news2", "http://news2.ru/add_story.php/step2?link=", "memori", "u_data[url]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    Ids marked;
    for (const auto& service : BookmarkServices())
      if (service.id != c.service && service.id != c.next) marked.emplace_back(service.id);
    ASSERT_TRUE(drafts_->Save({kPostUrl, "Заголовок", "Описание", "блог", marked}));
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
    boxes_.clear();

    // Step one: its notice, and its second page.
    Open(c.service);
    Click(window_->Controls().fillButton);
    ASSERT_TRUE(PumpUntil([&] { return boxes_.size() == 1; }));
    WaitForLoaded(c.secondPage);
    ASSERT_TRUE(window_->Fill().BetweenSteps(IndexOf(c.service)));

    // The key passes over it and fills the other one.
    PressKey(WXK_F3, window_->Controls().titleField);
    ASSERT_TRUE(PumpUntil([&] { return ValueOf(c.nextField) == kPostUrl; }, 20000))
        << window_->Browser().CurrentUri();
    EXPECT_EQ(window_->Browser().CurrentUri(), FindService(c.next)->AddPageAddress());
    EXPECT_TRUE(window_->Fill().BetweenSteps(IndexOf(c.service)));

    // Its button opens its first page afresh, and the next fill is step one
    // again: the same notice, the second page again, no mark.
    Open(c.service);
    EXPECT_FALSE(window_->Fill().BetweenSteps(IndexOf(c.service)));
    Click(window_->Controls().fillButton);
    ASSERT_TRUE(PumpUntil([&] { return boxes_.size() == 2; }));
    EXPECT_EQ(boxes_[1].text, boxes_[0].text);
    WaitForLoaded(c.secondPage);
    const Ids now = Marked();
    EXPECT_EQ(std::find(now.begin(), now.end(), c.service), now.end());

    window_->Destroy();
    window_ = nullptr;
    PumpFor(50);
  }
}

TEST_F(PostRoundTest, TextsAndMarksComeBackAfterARestart) {
  StartWithTexts();
  const wxString title = wxString::FromUTF8("Пост «с кавычками» и \"такими\"");
  const wxString description = wxString::FromUTF8("первая строка\nвторая строка\nтретья");
  const wxString tags = wxString::FromUTF8("тег один, tag \\two");
  window_->Controls().titleField->SetValue(title);
  window_->Controls().tagsField->SetValue(tags);
  Open("memori");
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return Marked() == Ids{"memori"}; }));
  // Typed after the last fill: kept by the close.
  window_->Controls().descriptionField->SetValue(description);
  ASSERT_EQ(window_->Controls().descriptionField->GetValue(), description);
  window_->Close(true);
  window_ = nullptr;
  PumpFor(50);

  Start();
  EXPECT_EQ(window_->Controls().urlField->GetValue(), kPostUrl);
  EXPECT_EQ(window_->Controls().titleField->GetValue(), title);
  EXPECT_EQ(window_->Controls().descriptionField->GetValue(), description);
  EXPECT_EQ(window_->Controls().tagsField->GetValue(), tags);
  EXPECT_EQ(Marked(), Ids{"memori"});
  EXPECT_EQ(window_->Profile().Name(), "Анна");
  EXPECT_TRUE(boxes_.empty());
  const std::string text = SettingsText();
  EXPECT_NE(text.find("[Name]\nValue=Анна\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nDescription=первая строка\\nвторая строка\\nтретья\n"), std::string::npos)
      << text;
}

// The texts written for networks come back with the draft, are saved again
// by the close, and go once the URL field holds another address.
TEST_F(PostRoundTest, TextsWrittenForNetworksStayWithTheAddressAndGoWithANewRound) {
  StoreName("Анна");
  PostDraft saved{kPostUrl, "Заголовок", "Описание", "блог", {"memori"}, {}};
  saved.edited = {{"bluesky", "Свой текст\nдля Bluesky"}, {"telegram", "<b>как есть</b>"}};
  ASSERT_TRUE(drafts_->Save(saved));
  Start();
  EXPECT_EQ(window_->Round().Edited(), saved.edited);
  window_->Close(true);
  window_ = nullptr;
  PumpFor(50);
  EXPECT_EQ(drafts_->Load().draft.edited, saved.edited);

  Start();
  EXPECT_EQ(window_->Round().Edited(), saved.edited);
  wxTextCtrl* url = window_->Controls().urlField;
  PlacePointer(url);
  url->SetFocus();
  url->SetInsertionPointEnd();
  wxUIActionSimulator().Text("x");
  ASSERT_TRUE(PumpUntil([&] { return url->GetValue().EndsWith("x"); }));
  EXPECT_TRUE(PumpUntil([&] { return window_->Round().Edited().empty(); }));
  window_->Close(true);
  window_ = nullptr;
  PumpFor(50);
  const PostDraft kept = drafts_->Load().draft;
  EXPECT_EQ(kept.url, std::string(kPostUrl) + "x");
  EXPECT_TRUE(kept.edited.empty());
  EXPECT_EQ(SettingsText().find("Text."), std::string::npos) << SettingsText();
}

TEST_F(PostRoundTest, ADamagedEntryIsPassedOverWithANoteAndNoBox) {
  StoreName("Анна");
  {
    std::ofstream out(store_->SettingsFile(), std::ios::app | std::ios::binary);
    out << "[Post]\nUrl=http://blog.example/a\nTitle=Сохранённый заголовок\nMarked=memori,???\n";
  }
  testing::internal::CaptureStderr();
  Start();
  const std::string notes = testing::internal::GetCapturedStderr();
  EXPECT_NE(notes.find("Marked"), std::string::npos) << notes;
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(window_->Controls().urlField->GetValue(), "http://blog.example/a");
  EXPECT_EQ(window_->Controls().titleField->GetValue().utf8_string(), "Сохранённый заголовок");
  // The entry that is no service id goes; the service's mark stays.
  EXPECT_EQ(Marked(), Ids{"memori"});
  EXPECT_EQ(window_->Profile().Name(), "Анна");
}

}  // namespace
}  // namespace quillbay::test
