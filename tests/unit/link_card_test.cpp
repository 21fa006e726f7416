// The link card's picture: the page's og:image address, and an image made to
// fit the network's size limit.
#include "publishing/link_card.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace quillbay {
namespace {

TEST(LinkCard, FindsTheOgImageResolvedAgainstThePage) {
  struct Case {
    const char* what;
    const char* html;
    const char* page;
    std::optional<std::string> address;
  };
  const Case cases[] = {
      {"absolute", R"(<meta property="og:image" content="https://cdn.example/a.jpg">)",
       "https://blog.example/p/1", "https://cdn.example/a.jpg"},
      {"name instead of property, upper case, single quotes",
       R"(<META NAME='og:image' CONTENT='http://x.example/b.png?a=1&amp;b=2'>)",
       "https://blog.example/", "http://x.example/b.png?a=1&b=2"},
      {"content before property", R"(<meta content="/img/c.jpg" property="og:image" />)",
       "https://blog.example/p/1?x=2", "https://blog.example/img/c.jpg"},
      {"relative to the page's folder", R"(<meta property="og:image" content="d.jpg">)",
       "https://blog.example/p/1?x=2", "https://blog.example/p/d.jpg"},
      {"scheme-relative", R"(<meta property="og:image" content="//cdn.example/e.jpg">)",
       "https://blog.example/", "https://cdn.example/e.jpg"},
      {"another meta first",
       R"(<meta property="og:title" content="T"><meta property="og:image" content="f.jpg">)",
       "http://blog.example", "http://blog.example/f.jpg"},
      {"a data address", R"(<meta property="og:image" content="data:image/png;base64,AAAA">)",
       "https://blog.example/", std::nullopt},
      {"a script address", R"x(<meta property="og:image" content="javascript:alert(1)">)x",
       "https://blog.example/", std::nullopt},
      {"none", R"(<meta property="og:title" content="x">)", "https://blog.example/", std::nullopt},
      {"an unclosed tag", R"(<meta property="og:image" content="x.jpg")", "https://b.example/",
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(OgImageAddress(c.html, c.page), c.address) << c.what;
}

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Noise compresses badly: a big picture of it is many bytes in any format.
std::string NoisePng(int width, int height) {
  std::unique_ptr<GdkPixbuf, ObjectUnref> pixbuf(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
  std::mt19937 random(7);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x) pixels[y * stride + x] = static_cast<guchar>(random());
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr);
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

TEST(LinkCard, ABigImageIsScaledDownToFitAndASmallOneKeptAsItIs) {
  const std::string big = NoisePng(1400, 1000);
  ASSERT_GT(big.size(), 3 * kThumbnailByteLimit);
  const auto fitted = FitThumbnail(big);
  ASSERT_TRUE(fitted);
  EXPECT_LE(fitted->bytes.size(), kThumbnailByteLimit);
  EXPECT_GT(fitted->bytes.size(), kThumbnailByteLimit / 4) << "shrunk far more than needed";
  EXPECT_EQ(fitted->mimeType, "image/jpeg");
  std::string format;
  std::unique_ptr<GdkPixbufLoader, ObjectUnref> loader(gdk_pixbuf_loader_new());
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader.get(),
                                      reinterpret_cast<const guchar*>(fitted->bytes.data()),
                                      fitted->bytes.size(), nullptr));
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader.get(), nullptr));
  const GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  EXPECT_NEAR(static_cast<double>(gdk_pixbuf_get_width(decoded)) / gdk_pixbuf_get_height(decoded),
              1.4, 0.02);

  const std::string small = NoisePng(40, 30);
  const auto kept = FitThumbnail(small);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->bytes, small);
  EXPECT_EQ(kept->mimeType, "image/png");

  EXPECT_FALSE(FitThumbnail("GIF89a but not really"));
  EXPECT_FALSE(FitThumbnail(""));
}

}  // namespace
}  // namespace quillbay
