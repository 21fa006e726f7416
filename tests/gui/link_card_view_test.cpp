// The link card as a network will show it: its picture on the screen, its
// texts wrapped and cut, and what a screen reader hears.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/gui_support.h"
#include "widgets/accessible_description_ui.h"
#include "widgets/link_card_view_ui.h"

namespace quillbay::test {
namespace {

// Four quarters of four colours, `width` x `height` pixels.
std::shared_ptr<CardPixels> Quarters(int width, int height) {
  auto pixels = std::make_shared<CardPixels>();
  pixels->width = width;
  pixels->height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      const wxColour c = !bottom ? (right ? *wxGREEN : *wxRED) : (right ? *wxBLUE : *wxBLACK);
      pixels->rgba.insert(pixels->rgba.end(), {c.Red(), c.Green(), c.Blue(), 255});
    }
  return pixels;
}

// The screen's pixel under a point of the window, in the window's units.
wxColour ScreenPixel(wxWindow* window, const wxPoint& at) {
  const wxPoint p = window->ClientToScreen(at);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), p.x, p.y, 1, 1);
  if (!pixbuf) return wxNullColour;
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  const wxColour colour(data[0], data[1], data[2]);
  g_object_unref(pixbuf);
  return colour;
}

bool Near(const wxColour& a, const wxColour& b) {
  return a.IsOk() && std::abs(a.Red() - b.Red()) < 8 && std::abs(a.Green() - b.Green()) < 8 &&
         std::abs(a.Blue() - b.Blue()) < 8;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

class LinkCardViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "card", wxPoint(30, 30), wxSize(480, 600));
    frame_->SetBackgroundColour(*wxWHITE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    card_ = new LinkCardView(frame_);
    sizer->Add(card_, 0, wxALL | wxEXPAND, 20);
    frame_->SetSizer(sizer);
    frame_->SetClientSize(440, 600);
    frame_->Show();
    frame_->Layout();
  }
  void TearDown() override {
    frame_->Destroy();
    PumpFor(50);
  }

  void Show(const LinkCardContent& content) {
    card_->ShowCard(content);
    ASSERT_TRUE(PumpUntil([&] {
      frame_->Layout();
      return card_->GetClientSize().x == 400 && card_->GetClientSize().y == card_->GetMinSize().y;
    }));
  }

  LinkCardContent Tomatoes(CardLayout layout) const {
    LinkCardContent content;
    content.layout = layout;
    content.address = "https://sad.example/2024/tomaty";
    content.host = "sad.example";
    content.title = "Как мы сажали томаты";
    content.description =
        "Рассада, парник и первый урожай. Сначала мы долго выбирали семена, потом поливали их "
        "каждый вечер, укрывали от холода, переносили с подоконника на балкон и обратно, и вот "
        "наконец в июле появились первые красные томаты, которых хватило на всё лето.";
    return content;
  }

  wxFrame* frame_ = nullptr;
  LinkCardView* card_ = nullptr;
};

// Red grows from left to right and green from top to bottom, so that a
// pixel on the screen tells where in the picture it comes from.
std::shared_ptr<CardPixels> Gradient(int width, int height) {
  auto pixels = std::make_shared<CardPixels>();
  pixels->width = width;
  pixels->height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels->rgba.insert(pixels->rgba.end(),
                          {static_cast<unsigned char>(x * 255 / (width - 1)),
                           static_cast<unsigned char>(y * 255 / (height - 1)), 0, 255});
  return pixels;
}

TEST_F(LinkCardViewTest, APictureIsCutToTheNetworksFrameAroundItsMiddle) {
  struct Case {
    const char* what;
    CardLayout layout;
    int width, height;  // the picture's pixels
    wxRect shown;       // where it goes on a 400-wide card; y -1: under the texts
    int left, top;      // the red and green of the shown part's left and top edges
  } const cases[] = {
      // Bluesky and ВКонтакте: 1.91:1 whatever the picture.
      {"Bluesky, wide", CardLayout::kPictureOnTop, 1200, 400, {0, 0, 400, 209}, 46, 0},
      {"Bluesky, square", CardLayout::kPictureOnTop, 600, 600, {0, 0, 400, 209}, 0, 61},
      {"Bluesky, tall", CardLayout::kPictureOnTop, 400, 800, {0, 0, 400, 209}, 0, 94},
      {"ВКонтакте, wide", CardLayout::kPictureWithCaption, 1200, 400, {0, 0, 400, 209}, 46, 0},
      {"ВКонтакте, square", CardLayout::kPictureWithCaption, 600, 600, {0, 0, 400, 209}, 0, 61},
      {"ВКонтакте, tall", CardLayout::kPictureWithCaption, 400, 800, {0, 0, 400, 209}, 0, 94},
      // Mastodon: a wide one at its own aspect, a less wide one cut to
      // 1.91:1, a square or tall one whole beside the texts.
      {"Mastodon, wide", CardLayout::kPictureBeside, 1200, 400, {0, 0, 400, 133}, 0, 0},
      {"Mastodon, 3:2", CardLayout::kPictureBeside, 900, 600, {0, 0, 400, 209}, 0, 30},
      {"Mastodon, square", CardLayout::kPictureBeside, 600, 600, {0, 0, 100, 100}, 0, 0},
      {"Mastodon, tall", CardLayout::kPictureBeside, 400, 800, {25, 0, 50, 100}, 15, 0},
      // Telegram: its own aspect, no taller than 3/4 of its width.
      {"Telegram, wide", CardLayout::kQuoteBar, 1200, 400, {21, -1, 369, 123}, 0, 0},
      {"Telegram, square", CardLayout::kQuoteBar, 600, 600, {21, -1, 369, 277}, 0, 32},
      {"Telegram, tall", CardLayout::kQuoteBar, 400, 800, {21, -1, 369, 277}, 0, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkCardContent content = Tomatoes(c.layout);
    content.picture = Gradient(c.width, c.height);
    Show(content);
    const wxRect r = card_->PictureRect();
    EXPECT_EQ(r.GetSize(), c.shown.GetSize());
    EXPECT_EQ(r.x, c.shown.x);
    if (c.shown.y < 0)
      EXPECT_GT(r.y, 0);
    else
      EXPECT_EQ(r.y, c.shown.y);
    if (r.GetSize() != c.shown.GetSize()) continue;
    // Just inside each edge, halfway along it: what is cut off, is cut off
    // equally on both sides.
    const int in = 3;
    const wxPoint left(r.x + in, r.y + r.height / 2), right(r.GetRight() - in, left.y);
    const wxPoint top(r.x + r.width / 2, r.y + in), bottom(top.x, r.GetBottom() - in);
    const auto near = [](int a, int b) { return std::abs(a - b) <= 10; };
    const auto framed = [&] {
      const wxColour l = ScreenPixel(card_, left), rr = ScreenPixel(card_, right);
      const wxColour t = ScreenPixel(card_, top), b = ScreenPixel(card_, bottom);
      return l.IsOk() && rr.IsOk() && t.IsOk() && b.IsOk() && near(l.Red(), c.left) &&
             near(rr.Red(), 255 - c.left) && near(t.Green(), c.top) &&
             near(b.Green(), 255 - c.top) && l.Blue() < 8 && t.Blue() < 8;
    };
    EXPECT_TRUE(PumpUntil(framed)) << ScreenPixel(card_, left).GetAsString().utf8_string() << " "
                                   << ScreenPixel(card_, right).GetAsString().utf8_string() << " "
                                   << ScreenPixel(card_, top).GetAsString().utf8_string() << " "
                                   << ScreenPixel(card_, bottom).GetAsString().utf8_string();
  }
}

TEST_F(LinkCardViewTest, APictureIsNeverDrawnLargerThanTwiceItsSize) {
  struct Case {
    const char* what;
    int width, height;  // the picture's pixels
    wxRect shown;       // where it goes on a 400-wide Bluesky card
  } const cases[] = {
      {"twice its width fills the card", 200, 105, wxRect(0, 0, 400, 209)},
      {"a larger one is scaled down to the card", 800, 200, wxRect(0, 0, 400, 209)},
      {"a small one stops at twice its size, in the middle", 60, 40, wxRect(140, 0, 120, 63)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkCardContent content = Tomatoes(CardLayout::kPictureOnTop);
    content.picture = Quarters(c.width, c.height);
    Show(content);
    ASSERT_EQ(card_->PictureRect(), c.shown);
    const wxRect r = c.shown;
    const auto quarter = [&](double fx, double fy) {
      return wxPoint(r.x + static_cast<int>(r.width * fx), r.y + static_cast<int>(r.height * fy));
    };
    const auto quartersShown = [&] {
      // Beside a narrower picture: the card.
      if (r.x > 0 && !Near(ScreenPixel(card_, wxPoint(r.x / 2, r.height / 2)), *wxWHITE))
        return false;
      return Near(ScreenPixel(card_, quarter(0.25, 0.25)), *wxRED) &&
             Near(ScreenPixel(card_, quarter(0.75, 0.25)), *wxGREEN) &&
             Near(ScreenPixel(card_, quarter(0.25, 0.75)), *wxBLACK) &&
             Near(ScreenPixel(card_, quarter(0.75, 0.75)), *wxBLUE);
    };
    EXPECT_TRUE(PumpUntil(quartersShown))
        << ScreenPixel(card_, quarter(0.25, 0.75)).GetAsString().utf8_string();
    // The texts under it.
    const std::vector<std::string> lines = card_->Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Как мы сажали томаты");
    EXPECT_EQ(lines.back(), "sad.example");
  }
}

TEST_F(LinkCardViewTest, InAWideWindowTheCardKeepsToAReadableWidth) {
  frame_->SetClientSize(900, 600);
  LinkCardContent content = Tomatoes(CardLayout::kPictureOnTop);
  content.picture = Gradient(1200, 628);
  card_->ShowCard(content);
  ASSERT_TRUE(PumpUntil([&] {
    frame_->Layout();
    return frame_->GetClientSize().x == 900 && card_->GetClientSize().x == 460 &&
           card_->GetClientSize().y == card_->GetMinSize().y;
  }));
  EXPECT_EQ(card_->PictureRect(), wxRect(0, 0, 460, 241));
  // The picture is drawn, and beside the card is the window.
  const auto drawn = [&] {
    const wxColour in = ScreenPixel(card_, wxPoint(450, 120));
    const wxColour beside = ScreenPixel(frame_, wxPoint(700, 140));
    return in.IsOk() && in.Red() > 200 && in.Blue() < 8 && Near(beside, *wxWHITE);
  };
  EXPECT_TRUE(PumpUntil(drawn));
}

TEST_F(LinkCardViewTest, WithoutAPictureTheCardSaysSoAndWhy) {
  LinkCardContent content = Tomatoes(CardLayout::kPictureOnTop);
  content.picture = Quarters(200, 100);
  Show(content);
  ASSERT_TRUE(PumpUntil([&] { return Near(ScreenPixel(card_, wxPoint(100, 50)), *wxRED); }));

  content.picture.reset();
  content.pictureMissing = "страница записи не загрузилась";
  Show(content);
  const wxRect place = card_->PictureRect();
  EXPECT_EQ(place.GetTopLeft(), wxPoint(0, 0));
  EXPECT_EQ(place.width, 400);
  EXPECT_LT(place.height, 100) << "a strip, not the picture's size";
  EXPECT_TRUE(PumpUntil([&] { return !Near(ScreenPixel(card_, wxPoint(100, 50)), *wxRED); }))
      << "the picture is gone from the screen";
  EXPECT_TRUE(Near(ScreenPixel(card_, wxPoint(place.width - 5, place.height / 2)),
                   wxColour(0xEB, 0xEE, 0xF0)));
  const std::vector<std::string> lines = card_->Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "без картинки (страница записи не загрузилась)");
  EXPECT_EQ(lines[1], "Как мы сажали томаты");
  EXPECT_EQ(AccessibleDescription(card_),
            "Карточка ссылки: https://sad.example/2024/tomaty\nЗаголовок: Как мы сажали "
            "томаты\nОписание: " +
                content.description + "\nКартинка карточки: нет (страница записи не загрузилась).");
}

TEST_F(LinkCardViewTest, WithoutAnAddressTheCardSaysThereIsNone) {
  LinkCardContent content = Tomatoes(CardLayout::kPictureOnTop);
  content.picture = Quarters(200, 100);
  Show(content);
  ASSERT_EQ(card_->Lines().front(), "Как мы сажали томаты");

  Show(LinkCardContent{});
  EXPECT_EQ(card_->Lines(), std::vector<std::string>{"Карточки нет: в поле URL нет адреса."});
  EXPECT_TRUE(card_->PictureRect().IsEmpty());
  EXPECT_LT(card_->GetClientSize().y, 60) << "one line, not the card with its picture";
  EXPECT_EQ(AccessibleDescription(card_), "Карточка ссылки: нет (в поле URL нет адреса).");
}

// Each network's order of the texts, the description cut with "…" where the
// network shows only a few lines of it.
TEST_F(LinkCardViewTest, EachLayoutShowsTheTextsInItsNetworksOrder) {
  struct Case {
    CardLayout layout;
    const char* first;
    const char* second;
    const char* last;
    bool description;
  } const cases[] = {
      {CardLayout::kPictureOnTop, "Как мы сажали томаты", "Рассада,", "sad.example", true},
      {CardLayout::kPictureBeside, "sad.example", "Как мы сажали томаты", "", true},
      {CardLayout::kQuoteBar, "sad.example", "Как мы сажали томаты", "", true},
      {CardLayout::kPictureWithCaption, "Как мы сажали томаты", "sad.example", "sad.example",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.layout));
    LinkCardContent content = Tomatoes(c.layout);
    content.picture = Quarters(40, 40);
    Show(content);
    const std::vector<std::string> lines = card_->Lines();
    ASSERT_GE(lines.size(), 2u) << Joined(lines);
    EXPECT_EQ(lines[0], c.first) << Joined(lines);
    EXPECT_EQ(lines[1].rfind(c.second, 0), 0u) << Joined(lines);
    if (*c.last) {
      EXPECT_EQ(lines.back(), c.last) << Joined(lines);
    }
    const std::string all = Joined(lines);
    EXPECT_EQ(all.find("Рассада,") != std::string::npos, c.description) << all;
    if (c.description) {
      EXPECT_EQ(all.find("на всё лето."), std::string::npos) << "cut to a few lines: " << all;
      EXPECT_NE(all.find("…"), std::string::npos) << all;
    }
    // Every line fits the card.
    EXPECT_EQ(card_->GetClientSize().x, 400);
  }
}

// Runs in the HighDensityTest entry (GDK_SCALE=2): a picture of the card's
// width in the screen's own pixels is drawn from them, pixel for pixel, not
// from a 96-dpi copy enlarged.
using HighDensityCardTest = LinkCardViewTest;

TEST_F(HighDensityCardTest, APictureIsDrawnInTheScreensOwnPixels) {
  if (card_->GetContentScaleFactor() != 2) GTEST_SKIP() << "needs GDK_SCALE=2";
  auto checks = std::make_shared<CardPixels>();
  checks->width = 800;
  checks->height = 200;
  for (int y = 0; y < checks->height; ++y)
    for (int x = 0; x < checks->width; ++x) {
      const unsigned char v = (x + y) % 2 ? 255 : 0;
      checks->rgba.insert(checks->rgba.end(), {v, v, v, 255});
    }
  LinkCardContent content = Tomatoes(CardLayout::kPictureBeside);
  content.picture = checks;
  Show(content);
  ASSERT_EQ(card_->PictureRect(), wxRect(0, 0, 400, 100));
  const wxRect on = wxRect(card_->ClientToScreen(wxPoint(0, 0)), wxSize(400, 100));
  // Inside the card's rounded border.
  const int inset = 8;
  int different = -1;
  PumpUntil(
      [&] {
        GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), on.x, on.y,
                                                       on.width, on.height);
        if (!pixbuf) return false;
        const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
        different = w == 800 && h == 200 ? 0 : -1;
        for (int y = inset * 2; different >= 0 && y < h - inset * 2; ++y)
          for (int x = inset * 2; x < w - inset * 2; ++x)
            if (data[y * stride + x * channels] != ((x + y) % 2 ? 255 : 0)) ++different;
        g_object_unref(pixbuf);
        return different == 0;
      },
      10000);
  EXPECT_EQ(different, 0) << "pixels of the screen that are not the picture's own";
}

// By hand, for the report: QB_CARD_SCREENSHOTS=<folder>.
TEST_F(LinkCardViewTest, PicturesForTheDocumentation) {
  const char* folder = std::getenv("QB_CARD_SCREENSHOTS");
  if (!folder) GTEST_SKIP() << "QB_CARD_SCREENSHOTS names no folder";
  const CardLayout layouts[] = {CardLayout::kPictureOnTop, CardLayout::kPictureBeside,
                                CardLayout::kQuoteBar, CardLayout::kPictureWithCaption};
  int n = 0;
  for (const CardLayout layout : layouts) {
    LinkCardContent content = Tomatoes(layout);
    content.picture = Quarters(300, 160);
    Show(content);
    PumpFor(200);
    SaveShot(frame_, std::string(folder) + "/card-" + std::to_string(n++) + ".png");
    content.picture.reset();
    content.pictureMissing = "на странице записи её нет";
    Show(content);
    PumpFor(200);
    SaveShot(frame_, std::string(folder) + "/card-" + std::to_string(n++) + ".png");
  }
}

}  // namespace
}  // namespace quillbay::test
