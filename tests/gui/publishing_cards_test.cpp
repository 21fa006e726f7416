// Every row of the publishing window draws its network's card of the post,
// and the page's picture is fetched once for all of them.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "networks/bluesky/bluesky_publishing_ui.h"
#include "networks/mastodon/mastodon_publishing_ui.h"
#include "networks/telegram/telegram_publishing_ui.h"
#include "posting/publishing_window_ui.h"
#include "support/main_window_fixture.h"
#include "widgets/accessible_description_ui.h"

namespace quillbay::test {
namespace {

// A picture of a field under the sky with a red sun, `width` x `height`, as
// a PNG.
std::string FieldPng(int width, int height) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      guchar* p = pixels + y * stride + x * 3;
      const int dx = x - width * 2 / 3, dy = y - height / 3;
      const bool sun = dx * dx + dy * dy < height * height / 25;
      const bool field = y > height * 2 / 3;
      p[0] = sun ? 0xE5 : field ? 0x4C : static_cast<guchar>(0x70 + 0x60 * y / height);
      p[1] = sun ? 0x39 : field ? 0x9A : static_cast<guchar>(0xA8 + 0x40 * y / height);
      p[2] = sun ? 0x35 : field ? 0x3A : 0xE8;
    }
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  std::string png(buffer, size);
  g_free(buffer);
  return png;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  char two[3];
  for (const unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    hex += two;
  }
  return hex;
}

class PublishingCardsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    pages_ = std::make_unique<FixtureServer>("feed_server.py");
    mastodon_ = std::make_unique<FixtureServer>("mastodon_server.py");
  }

  std::size_t Requests(const std::string& target) const {
    const std::string all = pages_->Control("/_control/requests");
    const std::string needle = "\"target\":\"" + target + "\"";
    std::size_t n = 0;
    for (auto at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
    return n;
  }

  std::unique_ptr<FixtureServer> pages_, mastodon_;
};

TEST_F(PublishingCardsTest, EveryRowDrawsItsNetworksCardFromOneFetchOfThePicture) {
  // Three networks connected, as a start finds them; nothing is posted, so
  // only the Mastodon server's limits and the page are asked for.
  ASSERT_TRUE(accounts_->Save(KeptAccount{"anna.bsky.social", "https://bsky.social"}));
  const std::string host = "127.0.0.1:" + std::to_string(mastodon_->port());
  ASSERT_TRUE(accounts_->SaveMastodon(KeptAccount{"alice@" + host, mastodon_->BaseUrl()}));
  ASSERT_TRUE(telegramChannels_->Save("@quillbay_news"));

  // The page and its picture each answered once; a second request for
  // either gets the standing 404.
  const std::string picture = FieldPng(600, 315);
  // What the page says of itself is what the servers that draw their cards
  // from it show; Bluesky's card is the record's, from the fields.
  const std::string page =
      "<html><head><meta property=\"og:site_name\" content=\"Сад и огород\">"
      "<meta property=\"og:title\" content=\"Томаты на даче: как это было\">"
      "<meta property=\"og:image\" content=\"" +
      pages_->BaseUrl() + "/field.png\"></head></html>";
  pages_->Control("/_control/queue?status=200&body=" + PercentEncode(page));
  pages_->Control("/_control/queue?status=200&body_hex=" + Hex(picture));

  StoreName("Анна");
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  const std::string url = pages_->BaseUrl() + "/2024/tomaty";
  SetTexts(url, "Как мы сажали томаты",
           "Рассада, парник и первый урожай: что получилось за одно лето на даче.",
           "огород, томаты");
  window_->OpenPublishing();
  ASSERT_TRUE(PumpUntil([&] { return PublishingShown(); }));

  struct Case {
    PostRow* row;
    CardLayout layout;
    const char* host;
    const char* title;
  } const cases[] = {
      {window_->Network<BlueskyPublishing>().Row(), CardLayout::kPictureOnTop, "127.0.0.1",
       "Как мы сажали томаты"},
      {window_->Network<MastodonPublishing>().Row(), CardLayout::kPictureBeside, "Сад и огород",
       "Томаты на даче: как это было"},
      {window_->Network<TelegramPublishing>().Row(), CardLayout::kQuoteBar, "Сад и огород",
       "Томаты на даче: как это было"},
  };
  for (const Case& c : cases) ASSERT_TRUE(c.row && c.row->IsShown());
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const Case& c : cases)
          if (c.row->Card()->Content().pictureLoading) return false;
        return true;
      },
      20000));

  const auto& shared = cases[0].row->Card()->Content().picture;
  ASSERT_TRUE(shared) << AccessibleDescription(cases[0].row->Card());
  EXPECT_EQ(shared->width, 600);
  EXPECT_EQ(shared->height, 315);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row->NetworkId());
    const LinkCardContent& card = c.row->Card()->Content();
    EXPECT_EQ(card.layout, c.layout);
    EXPECT_EQ(card.address, url);
    EXPECT_EQ(card.host, c.host);
    EXPECT_EQ(card.title, c.title);
    EXPECT_EQ(card.description,
              "Рассада, парник и первый урожай: что получилось за одно лето на даче.")
        << "the page names none: the field's";
    EXPECT_EQ(card.picture, shared) << "one picture for every row";
    EXPECT_TRUE(c.row->CardArea()->IsShown());
    EXPECT_FALSE(c.row->Card()->PictureRect().IsEmpty());
    EXPECT_NE(AccessibleDescription(c.row->Card()).find("Картинка карточки: со страницы записи"),
              std::string::npos)
        << AccessibleDescription(c.row->Card());
  }
  EXPECT_EQ(Requests("/2024/tomaty"), 1u);
  EXPECT_EQ(Requests("/field.png"), 1u);

  if (const char* folder = std::getenv("QB_PUBLISHING_SCREENSHOTS")) {
    PumpFor(300);
    SaveShot(window_->Publishing(), std::string(folder) + "/publishing-cards.png");
  }
}

}  // namespace
}  // namespace quillbay::test
