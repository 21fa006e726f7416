#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "common/product.h"
#include "services/bookmark_services.h"
#include "support/main_window_fixture.h"
#include "widgets/dock_splitter_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/text_label_ui.h"

namespace quillbay::test {
namespace {

using MainWindowTest = MainWindowFixture;

wxColour Rgb(unsigned rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

TEST_F(MainWindowTest, LayoutAtTheStoredSizeFollowsTheDesign) {
  Create();
  window_->Show();
  ASSERT_TRUE(PumpUntil([&] { return window_->IsShownOnScreen(); }));
  EXPECT_EQ(window_->GetTitle().utf8_string(),
            std::string(":: Quillbay ") + kProductVersion + " - умный помощник блоггера");
  ASSERT_EQ(window_->GetIcons().GetIconCount(), 1u);
  EXPECT_EQ(window_->GetIcons().GetIconByIndex(0).GetWidth(), 140);
  EXPECT_EQ(window_->GetIcons().GetIconByIndex(0).GetHeight(), 134);

  struct Row {
    wxWindow* window;
    wxWindow* parent;
    wxRect bounds;
    unsigned colour;  // background, RGB
  };
  MainWindow& f = *window_;
  const MainWindowControls& ui = f.Controls();
  const Row rows[] = {
      {ui.topStrip, ui.topStrip->GetParent(), {1, 1, 687, 49}, 0x68B3DF},
      {ui.clientPanel, ui.topStrip->GetParent(), {1, 50, 687, 570}, 0xFFFFFF},
      {ui.topLinksPanel, ui.topStrip, {0, 0, 65, 49}, 0x50A6DA},
      {ui.topMargin, ui.clientPanel, {0, 0, 687, 9}, 0xC0DFF1},
      {ui.leftMargin, ui.clientPanel, {0, 9, 9, 522}, 0xC0DFF1},
      {ui.serviceColumn, ui.clientPanel, {9, 9, 152, 522}, 0xFFFFFF},
      {ui.serviceColumnSplitter, ui.clientPanel, {161, 9, 6, 522}, 0xF5F5F5},
      {f.Browser().Control(), ui.clientPanel, {167, 9, 511, 522}, 0},
      {ui.rightMargin, ui.clientPanel, {678, 9, 9, 522}, 0xC0DFF1},
      {ui.bottomPanelSplitter, ui.clientPanel, {0, 531, 687, 9}, 0xC0DFF1},
      {ui.bottomPanel, ui.clientPanel, {0, 540, 687, 30}, 0xF0F0F0},
      {ui.urlField, ui.bottomPanel, {72, 72, 329, 21}, 0xFFFFFF},
      {ui.titleField, ui.bottomPanel, {72, 120, 329, 21}, 0xFFFFFF},
      {ui.descriptionField, ui.bottomPanel, {72, 168, 329, 21}, 0xFFFFFF},
      {ui.tagsField, ui.bottomPanel, {72, 216, 329, 21}, 0xFFFFFF},
      {ui.fillButton, ui.bottomPanel, {287, 245, 113, 26}, 0},
      {ui.creditPanel, ui.bottomPanel, {687 - 159, 0, 159, 30}, 0xE6E6E6},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.window->GetName().utf8_string());
    EXPECT_EQ(row.window->GetParent(), row.parent);
    EXPECT_EQ(row.window->GetRect(), row.bounds);
    if (row.colour) {
      EXPECT_EQ(row.window->GetBackgroundColour(), Rgb(row.colour));
    }
  }

  // The service column: 13 buttons in catalogue order, at 4, 8 + 32k.
  const int widths[] = {90, 109, 74, 82, 80, 143, 88, 120, 93, 61, 77, 82, 85};
  for (std::size_t k = 0; k < 13; ++k) {
    FlatButton* b = f.ServiceButton(k);
    EXPECT_EQ(b->GetName().utf8_string(), BookmarkServices()[k].id);
    EXPECT_EQ(b->GetParent(), ui.serviceColumn);
    EXPECT_EQ(b->GetRect(), wxRect(4, 8 + 32 * static_cast<int>(k), widths[k], 33));
    EXPECT_TRUE(b->GetBitmap().IsOk()) << "no logo for " << b->GetName();
  }

  // Labels: parent, position, text colour, font height and style.
  struct LabelRow {
    TextLabel* label;
    wxWindow* parent;
    wxPoint at;
    const char* caption;
    unsigned colour;
    bool bold, underlined;
  };
  const LabelRow labels[] = {
      {ui.aboutLink, ui.topLinksPanel, {8, 3}, "о программе", 0xFFFFFF, false, true},
      {ui.myNameLink, ui.topLinksPanel, {8, 18}, "мое имя", 0xFFFFFF, false, true},
      {ui.sponsorHeading, ui.topStrip, {72, 5}, "Ссылка спонсора:", 0xD5EAF7, true, false},
      {ui.sponsorLink, ui.topStrip, {72, 27}, "реклама", 0xFFFFFF, false, true},
      {ui.authorBlogLink, ui.bottomPanel, {72, 5}, "блог автора", 0x257AAD, false, true},
      {ui.writeLink, ui.bottomPanel, {144, 5}, "написать", 0x257AAD, false, true},
      {ui.newVersionLink, ui.bottomPanel, {202, 5}, "новая версия", 0x257AAD, false, true},
      {ui.bloggerOfferLink,
       ui.bottomPanel,
       {283, 5},
       "предложение для блоггера",
       0x257AAD,
       false,
       true},
      {ui.advertisingLink, ui.bottomPanel, {433, 5}, "реклама", 0x257AAD, false, true},
      {ui.greeting, ui.bottomPanel, {72, 32}, "Label9", 0xCE1E04, false, false},
      {ui.urlCaption, ui.bottomPanel, {72, 56}, "URL", 0x000000, true, false},
      {ui.tagsCaption, ui.bottomPanel, {72, 200}, "Тэги", 0x000000, true, false},
  };
  for (const auto& row : labels) {
    SCOPED_TRACE(row.caption);
    EXPECT_EQ(row.label->GetParent(), row.parent);
    EXPECT_EQ(row.label->GetPosition(), row.at);
    EXPECT_EQ(row.label->Caption().utf8_string(), row.caption);
    EXPECT_EQ(row.label->GetForegroundColour(), Rgb(row.colour));
    EXPECT_EQ(row.label->GetFont().GetWeight() == wxFONTWEIGHT_BOLD, row.bold);
    EXPECT_EQ(row.label->Underlined(), row.underlined);
    EXPECT_EQ(row.label->GetFont().GetFaceName(), "Liberation Sans");
  }
  EXPECT_EQ(ui.advertisingLink->BackgroundShown(), Rgb(0xF0F0F0));
  EXPECT_FALSE(f.AdvertHighlight().visible);

  // Tab order of the fields.
  std::vector<wxWindow*> order;
  for (wxWindow* w = ui.urlField; w && order.size() < 4; w = w->GetNextSibling())
    if (w->IsFocusable()) order.push_back(w);
  EXPECT_EQ(order, (std::vector<wxWindow*>{ui.urlField, ui.titleField, ui.descriptionField,
                                           ui.tagsField}));
}

TEST_F(MainWindowTest, SplittersResizeAndSnapClosed) {
  Create();
  window_->Show();
  ASSERT_TRUE(PumpUntil([&] { return window_->IsShownOnScreen(); }));
  window_->Controls().serviceColumnSplitter->MovePanelTo(100);
  EXPECT_EQ(window_->Controls().serviceColumn->GetSize().x, 100);
  EXPECT_EQ(window_->Browser().Control()->GetSize().x, 511 + 52);
  EXPECT_EQ(window_->ServiceButton("memori")->GetPosition(), wxPoint(4, 8));
  window_->Controls().serviceColumnSplitter->MovePanelTo(30);
  EXPECT_EQ(window_->Controls().serviceColumn->GetSize().x, 0);
  window_->Controls().bottomPanelSplitter->MovePanelTo(200);
  EXPECT_EQ(window_->Controls().bottomPanel->GetSize().y, 200);
  window_->Controls().bottomPanelSplitter->MovePanelTo(5000);  // the browser keeps 30 pixels
  EXPECT_EQ(window_->Browser().Control()->GetSize().y, 30);
}

TEST_F(MainWindowTest, ButtonsOpenServicesLabelsShowPagesAndAddFills) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));

  Click(window_->ServiceButton("toodoo"));
  ASSERT_TRUE(PumpUntil(
      [&] { return window_->Navigation().CurrentAddress() == "http://toodoo.ru/digest/discuss"; }));
  ASSERT_TRUE(PumpUntil([&] {
    return !window_->Browser().IsLoading() &&
           window_->Browser().CurrentUri() == "http://toodoo.ru/digest/discuss";
  }));

  window_->Controls().urlField->SetValue("http://blog.example/p");
  window_->Controls().titleField->SetValue(wxString::FromUTF8("Пост"));
  window_->Controls().descriptionField->SetValue("about it");
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] {
    return RunScript(window_->Browser(), "return document.getElementById('dig_title').value;") ==
           "Пост";
  }));
  EXPECT_EQ(RunScript(window_->Browser(), "return document.getElementById('dig_url').value;"),
            "http://blog.example/p");

  // "написать" shows the feedback page; the service stays recognised.
  Click(window_->Controls().writeLink);
  ASSERT_TRUE(WaitForPageText("E-mail"));
  EXPECT_EQ(window_->Navigation().CurrentAddress(), "http://toodoo.ru/digest/discuss");
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace quillbay::test
