// The publishing window's part of the round and its keyboard: the round's
// browser services with the column's ticks, "начать круг (F3)" opening and
// filling the next of them as F3 does, and Tab reaching every control of a
// row and of the window.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <set>

#include "networks/bluesky/bluesky_publishing_ui.h"
#include "posting/post_row_ui.h"
#include "posting/publishing_window_ui.h"
#include "support/main_window_fixture.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

constexpr const char* kPostUrl = "http://blog.example/2008/05/post.html";

class PublishingWindowRoundTest : public MainWindowFixture {
 protected:
  PublishingWindow* Publishing() const { return window_->Publishing(); }
  std::string Line(unsigned index) const {
    return Publishing()->RoundServices()->GetString(index).utf8_string();
  }
};

TEST_F(PublishingWindowRoundTest, TheRoundsServicesShowTheColumnsTicksAndStartRoundFillsTheNext) {
  ASSERT_TRUE(drafts_->Save({kPostUrl, "Заголовок", "Описание", "блог", {"memori"}}));
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  Click(window_->Controls().publishButton);
  ASSERT_TRUE(PumpUntil([&] { return PublishingShown(); }));
  // No network connected: every shown service of the column is the
  // browser's, in the column's order, memori.ru ticked from the draft.
  const std::vector<std::string> column = window_->Lineup().ShownIds();
  ASSERT_EQ(Publishing()->RoundServices()->GetCount(), column.size());
  EXPECT_EQ(Line(0), "✓ memori.ru");
  EXPECT_EQ(Line(1), "○ МоёМесто");

  // As F3: the next service without a tick opens and is filled, and its
  // tick comes to the list.
  Click(Publishing()->StartRoundButton());
  ASSERT_TRUE(PumpUntil([&] { return Line(1) == "✓ МоёМесто"; }, 20000)) << Line(1);
  EXPECT_EQ(Line(2), "○ toodoo");
  EXPECT_TRUE(window_->ServiceButton("moemesto")->IsTicked());
}

TEST_F(PublishingWindowRoundTest, TabReachesEveryControlOfARowAndOfTheWindow) {
  ASSERT_TRUE(accounts_->Save(KeptAccount{"anna.example.com", "https://pds.example"}));
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  SetTexts(kPostUrl, "Заголовок", "Описание", "блог");
  Click(window_->Controls().publishButton);
  ASSERT_TRUE(PumpUntil([&] { return PublishingShown(); }));
  PostRow* row = window_->Network<BlueskyPublishing>().Row();
  ASSERT_TRUE(row);
  ASSERT_TRUE(PumpUntil([&] { return Publishing()->PublishButton()->IsEnabled(); }));
  // Opened at its first row: the row's tick has the keyboard.
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == row->Tick(); }));

  wxUIActionSimulator sim;
  const wxRect over = Publishing()->GetScreenRect();
  sim.MouseMove(over.x + over.width / 2, over.y + 10);
  PumpFor(30);
  std::set<wxWindow*> reached{row->Tick()};
  for (int i = 0; i < 30; ++i) {
    wxWindow* before = wxWindow::FindFocus();
    sim.Char(WXK_TAB);
    PumpUntil([&] { return wxWindow::FindFocus() != before; }, 2000);
    if (wxWindow::FindFocus() == row->Tick()) break;
    reached.insert(wxWindow::FindFocus());
  }
  EXPECT_EQ(wxWindow::FindFocus(), row->Tick()) << "Tab came round";
  for (wxWindow* control : std::initializer_list<wxWindow*>{
           row->Text(), row->SharePageButton(), Publishing()->RoundServices(),
           Publishing()->StartRoundButton(), Publishing()->PublishButton(),
           Publishing()->FindWindow(wxID_CLOSE)})
    EXPECT_EQ(reached.count(control), 1u) << control->GetName();
}

}  // namespace
}  // namespace quillbay::test
