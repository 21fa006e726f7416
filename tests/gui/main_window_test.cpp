#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "common/product.h"
#include "services/service_catalogue.h"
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
  form_->Show();
  ASSERT_TRUE(PumpUntil([&] { return form_->IsShownOnScreen(); }));
  EXPECT_EQ(form_->GetTitle().utf8_string(),
            std::string(":: Quillbay ") + kProductVersion + " - умный помощник блоггера");
  ASSERT_EQ(form_->GetIcons().GetIconCount(), 1u);
  EXPECT_EQ(form_->GetIcons().GetIconByIndex(0).GetWidth(), 140);
  EXPECT_EQ(form_->GetIcons().GetIconByIndex(0).GetHeight(), 134);

  struct Row {
    wxWindow* window;
    wxWindow* parent;
    wxRect bounds;
    unsigned colour;  // background, RGB
  };
  TForm1& f = *form_;
  const Row rows[] = {
      {f.Panel2, f.Panel2->GetParent(), {1, 1, 687, 49}, 0x68B3DF},
      {f.Panel3, f.Panel2->GetParent(), {1, 50, 687, 570}, 0xFFFFFF},
      {f.Panel4, f.Panel2, {0, 0, 65, 49}, 0x50A6DA},
      {f.Panel6, f.Panel3, {0, 0, 687, 9}, 0xC0DFF1},
      {f.Panel5, f.Panel3, {0, 9, 9, 522}, 0xC0DFF1},
      {f.Panel9, f.Panel3, {9, 9, 152, 522}, 0xFFFFFF},
      {f.Splitter1, f.Panel3, {161, 9, 6, 522}, 0xF5F5F5},
      {f.wb->Control(), f.Panel3, {167, 9, 511, 522}, 0},
      {f.Panel8, f.Panel3, {678, 9, 9, 522}, 0xC0DFF1},
      {f.Splitter2, f.Panel3, {0, 531, 687, 9}, 0xC0DFF1},
      {f.Panel1, f.Panel3, {0, 540, 687, 30}, 0xF0F0F0},
      {f.url, f.Panel1, {72, 72, 329, 21}, 0xFFFFFF},
      {f.nazv, f.Panel1, {72, 120, 329, 21}, 0xFFFFFF},
      {f.op, f.Panel1, {72, 168, 329, 21}, 0xFFFFFF},
      {f.tags, f.Panel1, {72, 216, 329, 21}, 0xFFFFFF},
      {f.add, f.Panel1, {287, 245, 113, 26}, 0},
      {f.Panel10, f.Panel1, {687 - 159, 0, 159, 30}, 0xE6E6E6},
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
    EXPECT_EQ(b->GetName().utf8_string(), ServiceCatalogue()[k].ServiceId);
    EXPECT_EQ(b->GetParent(), f.Panel9);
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
      {f.Label4, f.Panel4, {8, 3}, "о программе", 0xFFFFFF, false, true},
      {f.Label8, f.Panel4, {8, 18}, "мое имя", 0xFFFFFF, false, true},
      {f.Label1, f.Panel2, {72, 5}, "Ссылка спонсора:", 0xD5EAF7, true, false},
      {f.advertlink, f.Panel2, {72, 27}, "реклама", 0xFFFFFF, false, true},
      {f.Label2, f.Panel1, {72, 5}, "блог автора", 0x257AAD, false, true},
      {f.Label3, f.Panel1, {144, 5}, "написать", 0x257AAD, false, true},
      {f.Label5, f.Panel1, {202, 5}, "новая версия", 0x257AAD, false, true},
      {f.Label6, f.Panel1, {283, 5}, "предложение для блоггера", 0x257AAD, false, true},
      {f.Label7, f.Panel1, {433, 5}, "реклама", 0x257AAD, false, true},
      {f.Label9, f.Panel1, {72, 32}, "Label9", 0xCE1E04, false, false},
      {f.Label10, f.Panel1, {72, 56}, "URL", 0x000000, true, false},
      {f.Label13, f.Panel1, {72, 200}, "Тэги", 0x000000, true, false},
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
  EXPECT_EQ(f.Label7->BackgroundShown(), Rgb(0xF0F0F0));
  EXPECT_FALSE(f.Shape2.visible);

  // Tab order of the fields.
  std::vector<wxWindow*> order;
  for (wxWindow* w = f.url; w && order.size() < 4; w = w->GetNextSibling())
    if (w->IsFocusable()) order.push_back(w);
  EXPECT_EQ(order, (std::vector<wxWindow*>{f.url, f.nazv, f.op, f.tags}));
}

TEST_F(MainWindowTest, SplittersResizeAndSnapClosed) {
  Create();
  form_->Show();
  ASSERT_TRUE(PumpUntil([&] { return form_->IsShownOnScreen(); }));
  form_->Splitter1->MovePanelTo(100);
  EXPECT_EQ(form_->Panel9->GetSize().x, 100);
  EXPECT_EQ(form_->wb->Control()->GetSize().x, 511 + 52);
  EXPECT_EQ(form_->memori->GetPosition(), wxPoint(4, 8));
  form_->Splitter1->MovePanelTo(30);
  EXPECT_EQ(form_->Panel9->GetSize().x, 0);
  form_->Splitter2->MovePanelTo(200);
  EXPECT_EQ(form_->Panel1->GetSize().y, 200);
  form_->Splitter2->MovePanelTo(5000);  // the browser keeps 30 pixels
  EXPECT_EQ(form_->wb->Control()->GetSize().y, 30);
}

TEST_F(MainWindowTest, ButtonsOpenServicesLabelsShowPagesAndAddFills) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));

  Click(form_->toodoo);
  ASSERT_TRUE(PumpUntil([&] { return form_->Navigation.CurrentAddress == "http://toodoo.ru/digest/discuss"; }));
  ASSERT_TRUE(PumpUntil([&] { return !form_->wb->IsLoading() && form_->wb->CurrentUri() == "http://toodoo.ru/digest/discuss"; }));

  form_->url->SetValue("http://blog.example/p");
  form_->nazv->SetValue(wxString::FromUTF8("Пост"));
  form_->op->SetValue("about it");
  Click(form_->add);
  ASSERT_TRUE(PumpUntil([&] {
    return form_->wb->CallScript("return document.getElementById('dig_title').value;") == "Пост";
  }));
  EXPECT_EQ(form_->wb->CallScript("return document.getElementById('dig_url').value;"),
            "http://blog.example/p");

  // "написать" shows the feedback page; the service stays recognised.
  Click(form_->Label3);
  ASSERT_TRUE(WaitForPageText("E-mail"));
  EXPECT_EQ(form_->Navigation.CurrentAddress, "http://toodoo.ru/digest/discuss");
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace quillbay::test
