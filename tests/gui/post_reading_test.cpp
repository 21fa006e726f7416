// Texts taken from a post's own page, and a post taken from the blog's feed,
// in the real window: the fields, the bar above the page and its buttons, the
// key, and the round that a new address begins.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>

#include "page_reading/page_read_bar_ui.h"
#include "page_reading/post_reading_ui.h"
#include "services/bookmark_services.h"
#include "support/main_window_fixture.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

class PostReadingTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    pages_ = std::make_unique<FixtureServer>("post_pages_server.py");
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
    SetTexts("", "", "", "");
  }

  std::string Field(wxTextCtrl* field) const { return field->GetValue().utf8_string(); }
  std::string Title() const { return Field(window_->Controls().titleField); }
  std::string Description() const { return Field(window_->Controls().descriptionField); }
  std::string Tags() const { return Field(window_->Controls().tagsField); }
  std::string Url() const { return Field(window_->Controls().urlField); }
  PageReadBar* Bar() const { return window_->PageReading().Bar(); }
  std::string BarText() const {
    if (!Bar()->IsShown()) return {};
    // The text as set, and the label shows the same words, only wrapped.
    wxString shown = Bar()->Message()->GetLabelText();
    shown.Replace("\n", " ");
    EXPECT_EQ(shown, Bar()->Text());
    return Bar()->Text().utf8_string();
  }
  std::string Page(const std::string& file) const { return pages_->BaseUrl() + "/2024/" + file; }
  std::size_t RequestsFor(const std::string& path) const {
    return CountOf(pages_->Control("/_control/requests"), "\"path\": \"" + path + "\"");
  }

  // An address pasted into the URL field: one edit, as a paste makes.
  void PasteUrl(const std::string& url) {
    window_->Controls().urlField->SetValue(wxString::FromUTF8(url));
  }

  void PressKey(int key, wxWindow* focus) {
    const wxRect r = focus->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(r.x + std::max(1, std::min(r.width / 2, 40)), r.y + std::max(1, r.height / 2));
    PumpFor(30);
    focus->SetFocus();
    PumpUntil([&] { return wxWindow::FindFocus() == focus; }, 1000);
    sim.Char(key);
  }

  // The F10 menu opened from the keyboard, and the item whose label begins
  // with `label` chosen with Down and Enter, as a blogger without a mouse
  // does. True once the menu was up and held the item.
  bool ChooseInMenu(const std::string& label) {
    bool opened = false, keysSent = false;
    int downs = 0;
    auto walk = [&](wxMenuEvent& event) {
      event.Skip();
      if (opened || !event.GetMenu()) return;
      opened = true;
      int selectable = 0;
      for (const wxMenuItem* item : event.GetMenu()->GetMenuItems()) {
        // GTK's arrows pass over separators and disabled items.
        if (item->IsSeparator() || !item->IsEnabled()) continue;
        ++selectable;
        if (item->GetItemLabelText().utf8_string().rfind(label, 0) == 0) {
          downs = selectable;
          break;
        }
      }
      // The menu runs a loop of its own: the keys go from inside it.
      wxTheApp->CallAfter([&] {
        wxUIActionSimulator sim;
        for (int i = 0; i < downs; ++i) sim.Char(WXK_DOWN);
        sim.Char(downs > 0 ? WXK_RETURN : WXK_ESCAPE);
        keysSent = true;
      });
    };
    wxWindow* strip = window_->Controls().topStrip;
    strip->Bind(wxEVT_MENU_OPEN, walk);
    PressKey(WXK_F10, window_->Controls().tagsField);
    const bool done = PumpUntil([&] { return keysSent; }, 5000);
    strip->Unbind(wxEVT_MENU_OPEN, walk);
    return done && downs > 0;
  }

  std::vector<std::string> Marked() const {
    std::vector<std::string> ids;
    for (std::size_t k = 0; k < kServiceCount; ++k)
      if (window_->ServiceButton(k)->IsTicked()) ids.emplace_back(BookmarkServices()[k].id);
    return ids;
  }

  std::unique_ptr<FixtureServer> pages_;
};

TEST_F(PostReadingTest, ANewAddressFillsTheEmptyFieldsAndVernutGivesThemBack) {
  PasteUrl(Page("open-graph.html"));
  ASSERT_TRUE(PumpUntil([&] { return !Title().empty(); }, 20000));
  EXPECT_EQ(Title(), "Как мы сажали томаты");
  EXPECT_EQ(Description(), "Рассада, «парник» и первый урожай & немного о поливе.");
  EXPECT_EQ(Tags(), "");
  EXPECT_EQ(Url(), Page("open-graph.html"));
  EXPECT_EQ(RequestsFor("/2024/open-graph.html"), 1u) << "one request for one paste";
  ASSERT_TRUE(Bar()->IsShown());
  EXPECT_EQ(BarText(),
            "Из записи взяты заголовок и описание. Адрес записи на сайте: "
            "https://sad.example/2024/tomaty?from=rss&page=1");
  EXPECT_TRUE(Bar()->GiveBackButton()->IsShown());
  EXPECT_TRUE(Bar()->CanonicalButton()->IsShown());
  EXPECT_EQ(window_->PageReading().ImageAddress(), "https://cdn.example/tomatoes.jpg");

  if (const char* shot = std::getenv("QB_PAGEREAD_SCREENSHOT")) {
    // By hand: the bar as the user sees it, for the documentation.
    PumpFor(300);
    wxScreenDC screen;
    const wxRect r = window_->GetScreenRect();
    wxBitmap bitmap(r.width, r.height);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    memory.SelectObject(wxNullBitmap);
    bitmap.SaveFile(shot, wxBITMAP_TYPE_PNG);
  }

  Click(Bar()->GiveBackButton());
  ASSERT_TRUE(PumpUntil([&] { return Title().empty(); }));
  EXPECT_EQ(Description(), "");
  EXPECT_EQ(Url(), Page("open-graph.html")) << "the address stays";
  EXPECT_FALSE(Bar()->IsShown());
}

TEST_F(PostReadingTest, FilledFieldsAreNeverOverwrittenAndTheKeyReadsOnDemand) {
  SetTexts(Page("article-tags.html"), "Мой заголовок", "", "");
  // The title is filled: the page is not read by itself.
  PumpFor(1500);
  EXPECT_EQ(RequestsFor("/2024/article-tags.html"), 0u);

  PressKey(WXK_F7, window_->Controls().descriptionField);
  ASSERT_TRUE(PumpUntil([&] { return BarText().find("взяты") != std::string::npos; }, 20000))
      << BarText();
  EXPECT_EQ(BarText(), "Из записи взяты теги.");
  EXPECT_EQ(Title(), "Мой заголовок");
  EXPECT_EQ(Description(), "");
  EXPECT_EQ(Tags(), "фото, объективы, обзор");

  // Asked for again, with every field it has filled: nothing changes.
  PressKey(WXK_F7, window_->Controls().titleField);
  ASSERT_TRUE(
      PumpUntil([&] { return BarText().find("уже заполнены") != std::string::npos; }, 20000))
      << BarText();
  EXPECT_EQ(Title(), "Мой заголовок");
  EXPECT_EQ(Tags(), "фото, объективы, обзор");
  EXPECT_EQ(RequestsFor("/2024/article-tags.html"), 2u);
}

TEST_F(PostReadingTest, APageThatFailsChangesNothingAndSaysWhyOnlyWhenAskedFor) {
  PasteUrl(pages_->BaseUrl() + "/image.png");
  ASSERT_TRUE(PumpUntil([&] { return RequestsFor("/image.png") == 1; }, 5000));
  ASSERT_TRUE(PumpUntil([&] { return !window_->PageReading().Fetching(); }));
  PumpFor(200);
  EXPECT_FALSE(Bar()->IsShown()) << "read by itself: nothing shows";
  EXPECT_EQ(Title(), "");

  window_->PageReading().ReadPage();
  ASSERT_TRUE(PumpUntil([&] { return BarText().find("не страница") != std::string::npos; }));
  EXPECT_EQ(BarText(), "Из записи ничего не взято: по адресу не страница, а image/png.");
  EXPECT_FALSE(Bar()->GiveBackButton()->IsShown());
  EXPECT_EQ(Title(), "");
  EXPECT_EQ(Description(), "");
}

// The page's item of the F10 menu, chosen from the keyboard, fills only the
// fields that are empty, and "вернуть" gives them back.
TEST_F(PostReadingTest, TheMenuTakesFromThePageIntoTheEmptyFieldsOnly) {
  SetTexts(Page("broken.html"), "Мой заголовок", "", "");
  ASSERT_TRUE(ChooseInMenu("взять из записи"));
  ASSERT_TRUE(PumpUntil([&] { return BarText().find("взяты") != std::string::npos; }, 20000))
      << BarText();
  EXPECT_EQ(BarText(), "Из записи взяты описание и теги.");
  EXPECT_EQ(Title(), "Мой заголовок") << "a filled field is left alone";
  EXPECT_EQ(Description(), "Без кавычек");
  EXPECT_EQ(Tags(), "раз, два");
  EXPECT_EQ(RequestsFor("/2024/broken.html"), 1u);
  Click(Bar()->GiveBackButton());
  ASSERT_TRUE(PumpUntil([&] { return Description().empty(); }));
  EXPECT_EQ(Tags(), "");
  EXPECT_EQ(Title(), "Мой заголовок");
  EXPECT_EQ(Url(), Page("broken.html"));
  EXPECT_FALSE(Bar()->IsShown());
}

// A post taken from the list of the blog's latest posts fills all four
// fields and begins a new round, whichever way the list was opened.
struct LatestPostCase {
  const char* name;
  enum class Opened { kByThePart, kFromTheMenu } opened;
  int post;  // the line chosen
  const char* url;
  const char* title;
  const char* description;
  const char* tags;
};

void PrintTo(const LatestPostCase& c, std::ostream* out) { *out << c.name; }

std::string LatestPostCaseName(const ::testing::TestParamInfo<LatestPostCase>& info) {
  return info.param.name;
}

class LatestPostsTest : public PostReadingTest,
                        public ::testing::WithParamInterface<LatestPostCase> {};

TEST_P(LatestPostsTest, APostTakenFillsAllFourFieldsAndClearsTheTicks) {
  const LatestPostCase& c = GetParam();
  // A service filled for this address has its tick.
  SetTexts("http://blog.example/2008/05/post.html", "Заголовок", "Описание", "блог");
  Click(window_->ServiceButton(0));
  ASSERT_TRUE(PumpUntil([&] {
    return window_->Browser().CurrentUri().rfind(BookmarkServices()[0].AddPageAddress(), 0) == 0 &&
           !window_->Browser().IsLoading();
  }));
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return Marked() == std::vector<std::string>{"memori"}; }));

  if (c.opened == LatestPostCase::Opened::kByThePart) {
    window_->PageReading().SetBlogAddress(pages_->BaseUrl() + "/blog/");
    window_->PageReading().ShowLatestPosts();
  } else {
    // As the services dialog gives it.
    ASSERT_TRUE(window_->SetBlogAddress(pages_->BaseUrl() + "/blog/"));
    ASSERT_TRUE(ChooseInMenu("последние записи"));
  }
  ASSERT_TRUE(PumpUntil([&] { return Bar()->Posts()->IsShown(); }, 20000)) << BarText();
  EXPECT_EQ(BarText(), "Последние записи блога «Кухня Марины»:");
  ASSERT_EQ(Bar()->Posts()->GetCount(), 2u);
  EXPECT_EQ(Bar()->Posts()->GetString(0).utf8_string(), "2024-05-20 06:15 — Рецепт борща");
  EXPECT_EQ(Marked(), std::vector<std::string>{"memori"}) << "listing changes nothing";

  Bar()->Posts()->SetSelection(c.post);
  Click(Bar()->TakePostButton());
  ASSERT_TRUE(PumpUntil([&] { return Url() == c.url; }));
  EXPECT_EQ(Title(), c.title);
  EXPECT_EQ(Description(), c.description);
  EXPECT_EQ(Tags(), c.tags);
  EXPECT_EQ(Marked(), std::vector<std::string>{});
  EXPECT_EQ(window_->Round().Url(), c.url);
  EXPECT_FALSE(Bar()->IsShown());
}

INSTANTIATE_TEST_SUITE_P(
    BlogFeed, LatestPostsTest,
    ::testing::Values(LatestPostCase{"ByThePart", LatestPostCase::Opened::kByThePart, 1,
                                     "https://kuhnya.example/blog/pirog", "Пирог с яблоками",
                                     "Тесто и яблоки.", ""},
                      LatestPostCase{"FromTheMenu", LatestPostCase::Opened::kFromTheMenu, 0,
                                     "https://kuhnya.example/blog/borsch", "Рецепт борща",
                                     "Свёкла, капуста & терпение.", "Супы, свёкла"}),
    LatestPostCaseName);

}  // namespace
}  // namespace quillbay::test
