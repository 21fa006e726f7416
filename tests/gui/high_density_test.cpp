#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <vector>

#include "services/bookmark_services.h"
#include "support/main_window_fixture.h"
#include "widgets/dock_splitter_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/text_label_ui.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <gdk/gdkx.h>

// Runs through a CTest entry of its own: a 2048 x 1536 screen with
// GDK_SCALE=2, where GTK draws every window at twice its size.
namespace quillbay::test {
namespace {

using HighDensityTest = MainWindowFixture;

// The screen's pixels under a rectangle given in window units, at the
// screen's own density.
wxImage ScreenPixels(const wxRect& logical) {
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* pixbuf =
      gdk_pixbuf_get_from_window(root, logical.x, logical.y, logical.width, logical.height);
  if (!pixbuf) return wxImage();
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  wxImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const guchar* p = data + y * stride + x * channels;
      image.SetRGB(x, y, p[0], p[1], p[2]);
    }
  g_object_unref(pixbuf);
  return image;
}

// How many pixels of `part` differ from `whole` at `at`.
int DifferentPixels(const wxImage& whole, const wxPoint& at, const wxImage& part) {
  int different = 0;
  for (int y = 0; y < part.GetHeight(); ++y)
    for (int x = 0; x < part.GetWidth(); ++x)
      if (whole.GetRed(at.x + x, at.y + y) != part.GetRed(x, y) ||
          whole.GetGreen(at.x + x, at.y + y) != part.GetGreen(x, y) ||
          whole.GetBlue(at.x + x, at.y + y) != part.GetBlue(x, y))
        ++different;
  return different;
}

// A logo button as the screen shows it: how many pixels differ from its 2x
// drawing, and from its 1x drawing enlarged pixel by pixel; -1 where the
// 2x drawing or the screen's picture is not twice the size.
struct LogoOnScreen {
  int fromDense = -1;
  int fromBlocky = -1;
};

LogoOnScreen CompareLogo(FlatButton* button) {
  const wxImage dense = button->BitmapAtScale(2).ConvertToImage();
  const wxSize logo = button->GetBitmap().GetSize();
  const wxImage shown = ScreenPixels(button->GetScreenRect());
  if (dense.GetSize() != logo * 2 || shown.GetSize() != button->GetSize() * 2) return {};
  const wxPoint at =
      wxPoint((button->GetSize().x - logo.x) / 2, (button->GetSize().y - logo.y) / 2) * 2;
  const wxImage blocky =
      button->GetBitmap().ConvertToImage().Scale(logo.x * 2, logo.y * 2, wxIMAGE_QUALITY_NEAREST);
  return {DifferentPixels(shown, at, dense), DifferentPixels(shown, at, blocky)};
}

// Moves the pointer off the buttons (no edge) and checks that each logo on
// the screen is its 2x drawing, pixel for pixel, not the 96-dpi one
// enlarged, once the buttons have been drawn again without the pointer.
void ExpectLogosInTheirOwnDoublePixels(MainWindow& window,
                                       const std::vector<FlatButton*>& buttons) {
  wxUIActionSimulator().MouseMove(window.Browser().Control()->GetScreenRect().GetBottomRight() -
                                  wxPoint(20, 20));
  PumpUntil(
      [&] {
        for (FlatButton* button : buttons)
          if (CompareLogo(button).fromDense != 0) return false;
        return true;
      },
      20000);
  for (FlatButton* button : buttons) {
    SCOPED_TRACE(button->GetName().utf8_string());
    EXPECT_EQ(button->BitmapAtScale(2).GetSize(), button->GetBitmap().GetSize() * 2);
    const LogoOnScreen compared = CompareLogo(button);
    EXPECT_EQ(compared.fromDense, 0);
    EXPECT_GT(compared.fromBlocky, 0) << "the 1x logo enlarged";
  }
}

TEST_F(HighDensityTest, At200PercentTheWindowDoublesAndPicturesUseTheirOwnPixels) {
  ASSERT_EQ(wxGetDisplaySize(), wxSize(1024, 768))
      << "needs a 2048 x 1536 screen with GDK_SCALE=2: run it through its own CTest entry";
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  ASSERT_EQ(window_->GetContentScaleFactor(), 2.0);

  // The window in device pixels, as the X server has it.
  GdkWindow* frame = gtk_widget_get_window(window_->GetHandle());
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(GDK_WINDOW_XDISPLAY(frame), GDK_WINDOW_XID(frame), &attributes));
  EXPECT_EQ(attributes.width, 1380);
  EXPECT_EQ(attributes.height, 1136);
  // The layout in window units stays that of 100 %.
  EXPECT_EQ(window_->GetSize(), wxSize(690, 568));
  EXPECT_EQ(window_->ServiceButton("memori")->GetRect(), wxRect(4, 8, 90, 33));

  // The icon in the double-density drawing.
  ASSERT_EQ(window_->GetIcons().GetIconCount(), 1u);
  EXPECT_EQ(window_->GetIcons().GetIconByIndex(0).GetWidth(), 280);
  EXPECT_EQ(window_->GetIcons().GetIconByIndex(0).GetHeight(), 268);

  // On a 768-unit screen the bottom panel covers the lower buttons: it is
  // made low enough for all thirteen to show.
  window_->Controls().bottomPanelSplitter->MovePanelTo(40);
  ASSERT_GE(window_->Controls().serviceColumn->GetSize().y,
            window_->ServiceButton("news2")->GetRect().GetBottom() + 1);
  std::vector<FlatButton*> thirteen;
  for (std::size_t k = 0; k < kServiceCount; ++k) thirteen.push_back(window_->ServiceButton(k));
  ExpectLogosInTheirOwnDoublePixels(*window_, thirteen);

  // The start page's logo: 550 x 268 pixels in its 275 x 134 place.
  const std::string script =
      "var i = document.images[0];"
      "return i && i.complete ? i.naturalWidth + 'x' + i.naturalHeight + ' in ' +"
      "  i.getBoundingClientRect().width + 'x' + i.getBoundingClientRect().height : '';";
  std::string image;
  EXPECT_TRUE(PumpUntil([&] { return !(image = RunScript(window_->Browser(), script)).empty(); }));
  EXPECT_EQ(image, "550x268 in 275x134");

  // Texts drawn by our own controls (through Pango, at full density) keep
  // their size in window units, so they still fit their places.
  for (TextLabel* label : {window_->Controls().sponsorHeading, window_->Controls().authorBlogLink,
                           window_->Controls().bloggerOfferLink, window_->Controls().sponsorLink,
                           window_->Controls().urlCaption, window_->Controls().titleCaption,
                           window_->Controls().aboutLink}) {
    SCOPED_TRACE(label->Caption().utf8_string());
    EXPECT_EQ(label->GetSize(), label->GetTextExtent(label->Caption()));
    EXPECT_LE(label->GetSize().y, label->GetFont().GetPixelSize().y + 4);
  }
  for (TextLabel* label : {window_->Controls().aboutLink, window_->Controls().myNameLink})
    EXPECT_LE(label->GetRect().GetRight(), window_->Controls().topLinksPanel->GetSize().x - 1)
        << "out of its panel";
  const wxSize caption =
      window_->Controls().fillButton->GetTextExtent(window_->Controls().fillButton->GetLabel());
  EXPECT_LE(caption.x, window_->Controls().fillButton->GetSize().x - 2);
  EXPECT_LE(caption.y, window_->Controls().fillButton->GetSize().y - 2);
  EXPECT_LE(window_->Controls().urlField->GetTextExtent("Ай").y,
            window_->Controls().urlField->GetSize().y - 2);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(HighDensityTest, TheDrawnLogosOfTheServicesCatalogueHaveTheirOwnDoublePixels) {
  ASSERT_EQ(wxGetDisplaySize(), wxSize(1024, 768))
      << "needs a 2048 x 1536 screen with GDK_SCALE=2: run it through its own CTest entry";
  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  window_->Controls().bottomPanelSplitter->MovePanelTo(40);
  // The column scrolled down to the first of them.
  auto* column = window_->Controls().serviceColumn;
  int unitX = 0, unitY = 1;
  column->GetScrollPixelsPerUnit(&unitX, &unitY);
  column->Scroll(
      -1, column->CalcUnscrolledPosition(window_->ServiceButton("vk")->GetPosition()).y / unitY);
  // Those the column shows.
  std::vector<FlatButton*> shown;
  for (const CatalogueService& service : window_->Lineup().CatalogueServices()) {
    FlatButton* button = window_->ServiceButton(service.id);
    if (wxRect(column->GetClientSize()).Contains(button->GetRect())) shown.push_back(button);
  }
  EXPECT_GE(shown.size(), 4u);
  ExpectLogosInTheirOwnDoublePixels(*window_, shown);
}

}  // namespace
}  // namespace quillbay::test
