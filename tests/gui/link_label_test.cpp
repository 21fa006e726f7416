#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "support/main_window_fixture.h"
#include "widgets/text_label_ui.h"

namespace quillbay::test {
namespace {

using LinkLabelTest = MainWindowFixture;

// The pointer lands on a label without moving there: the label is moved out
// from under a resting pointer and back, so the window system sends only a
// leave and an enter, no move.
TEST_F(LinkLabelTest, APointerThatArrivesWithoutMovingGetsTheHoverStyle) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Start();
  struct Case {
    TextLabel* label;
    std::function<bool()> hoverShown;
  };
  const Case cases[] = {
      {window_->Controls().authorBlogLink,
       [&] {
         return window_->Controls().authorBlogLink->GetForegroundColour() ==
                wxColour(0x7A, 0xBB, 0xE2);
       }},
      {window_->Controls().advertisingLink,
       [&] {
         return window_->AdvertHighlight().visible &&
                !window_->Controls().advertisingLink->Underlined();
       }},
      {window_->Controls().sponsorLink,
       [&] { return !window_->Controls().sponsorLink->Underlined(); }},
  };
  wxUIActionSimulator sim;
  for (const auto& c : cases) {
    const wxRect r = c.label->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    ASSERT_TRUE(PumpUntil([&] { return c.hoverShown(); }, 3000)) << c.label->GetName();
    const wxPoint home = c.label->GetPosition();
    c.label->Move(home.x + 2 * r.width + 20, home.y);
    ASSERT_TRUE(PumpUntil([&] { return !c.hoverShown(); }, 3000))
        << c.label->GetName() << " kept its hover style after the pointer left it";
    c.label->Move(home);
    EXPECT_TRUE(PumpUntil([&] { return c.hoverShown(); }, 3000))
        << c.label->GetName() << " has no hover style with the pointer resting on it";
    sim.MouseMove(r.x + r.width / 2, r.GetBottom() + 60);
    PumpFor(100);
  }
}

// A link with target "_blank" on a page goes to the same link opener as the
// labels' links, never to a launcher of its own.
TEST_F(LinkLabelTest, BlankTargetLinksOfAPageGoToTheLinkOpener) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна, здравствуйте"));
  const std::string at = RunScript(
      window_->Browser(),
      "const e = document.querySelector(\"a[href='http://blog.quillbay.ru/?p=163']\");"
      "e.scrollIntoView(); const r = e.getClientRects()[0];"
      "return Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2);");
  const auto comma = at.find(',');
  const wxPoint point = window_->Browser().Control()->ClientToScreen(
      wxPoint(std::stoi(at.substr(0, comma)), std::stoi(at.substr(comma + 1))));
  wxUIActionSimulator sim;
  sim.MouseMove(point);
  PumpFor(50);
  sim.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return !opener_.opened.empty(); }));
  EXPECT_EQ(opener_.opened, (std::vector<std::string>{"http://blog.quillbay.ru/?p=163"}));
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace quillbay::test
