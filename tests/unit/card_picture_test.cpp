// A link card's picture: made by the program itself from what the page names,
// within the network's byte limit, and refused from its header when its
// pixels would not fit in memory.
#include "publishing/card_picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "support/png_file.h"

namespace quillbay {
namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, ObjectUnref>;

std::string Saved(GdkPixbuf* pixbuf) {
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

// Noise compresses badly: a big picture of it is many bytes in any format.
std::string NoisePng(int width, int height, bool alpha = false) {
  Pixbuf pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height));
  std::mt19937 random(7);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * channels; ++x)
      pixels[y * stride + x] = static_cast<guchar>(random());
  return Saved(pixbuf.get());
}

Pixbuf Decoded(const std::string& bytes) {
  std::unique_ptr<GdkPixbufLoader, ObjectUnref> loader(gdk_pixbuf_loader_new());
  if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                               bytes.size(), nullptr) ||
      !gdk_pixbuf_loader_close(loader.get(), nullptr))
    return nullptr;
  return Pixbuf(GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader.get()))));
}

TEST(CardPicture, ABigPictureIsScaledDownToFitAndASmallOneEncodedAgain) {
  const std::string big = NoisePng(1400, 1000);
  ASSERT_GT(big.size(), 3 * kThumbnailByteLimit);
  const CardPicture fitted = FitThumbnail(big);
  ASSERT_TRUE(fitted.thumbnail) << fitted.missing;
  EXPECT_LE(fitted.thumbnail->bytes.size(), kThumbnailByteLimit);
  EXPECT_GT(fitted.thumbnail->bytes.size(), kThumbnailByteLimit / 4)
      << "shrunk far more than needed";
  EXPECT_EQ(fitted.thumbnail->mimeType, "image/jpeg");
  const Pixbuf scaled = Decoded(fitted.thumbnail->bytes);
  ASSERT_TRUE(scaled);
  EXPECT_NEAR(
      static_cast<double>(gdk_pixbuf_get_width(scaled.get())) / gdk_pixbuf_get_height(scaled.get()),
      1.4, 0.02);

  // Within the byte limit as it came, and still not passed on as it came.
  const std::string small = NoisePng(500, 400);
  ASSERT_LT(small.size(), kThumbnailByteLimit);
  ASSERT_GT(small.size(), kThumbnailByteLimit / 2);
  const CardPicture kept = FitThumbnail(small);
  ASSERT_TRUE(kept.thumbnail) << kept.missing;
  EXPECT_EQ(kept.missing, "");
  EXPECT_TRUE(kept.thumbnail->bytes != small) << "passed on as it came";
  EXPECT_LE(kept.thumbnail->bytes.size(), kThumbnailByteLimit);
  EXPECT_EQ(kept.thumbnail->mimeType, "image/jpeg");
  const Pixbuf again = Decoded(kept.thumbnail->bytes);
  ASSERT_TRUE(again);
  EXPECT_EQ(gdk_pixbuf_get_width(again.get()), 500);
  EXPECT_EQ(gdk_pixbuf_get_height(again.get()), 400);

  // Transparency is kept where it fits.
  const std::string clear = NoisePng(60, 40, true);
  const CardPicture logo = FitThumbnail(clear);
  ASSERT_TRUE(logo.thumbnail) << logo.missing;
  EXPECT_EQ(logo.thumbnail->mimeType, "image/png");
  const Pixbuf withAlpha = Decoded(logo.thumbnail->bytes);
  ASSERT_TRUE(withAlpha);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(withAlpha.get()));
}

TEST(CardPicture, WhatIsNoPictureItCanReadIsSaidSo) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* missing;
  } const cases[] = {
      {"nothing", "", "по её адресу не картинка JPEG, PNG, WebP или GIF"},
      {"a page", "<!DOCTYPE html><html></html>",
       "по её адресу не картинка JPEG, PNG, WebP или GIF"},
      {"a BMP", "BM\x36\x00\x00\x00\x00\x00\x00\x00",
       "по её адресу не картинка JPEG, PNG, WebP или GIF"},
      {"a JPEG's signature only", "\xFF\xD8\xFF but not really", "её файл повреждён"},
  };
  for (const Case& c : cases) {
    const CardPicture picture = FitThumbnail(c.bytes);
    EXPECT_FALSE(picture.thumbnail) << c.what;
    EXPECT_EQ(picture.missing, c.missing) << c.what;
  }
}

TEST(CardPicture, APictureIsTakenUpToItsPixelAndSideLimits) {
  struct Case {
    std::uint32_t width, height;
    bool taken;
  } const cases[] = {
      {1200, 630, true},                        // what pages name
      {16000, 16, true},                        // a side at its limit
      {16001, 16, false},                       // a side past it
      {16, 16001, false},  {8000, 5000, true},  // 40 megapixels
      {8000, 5001, false},                      // past them
  };
  for (const Case& c : cases) {
    const CardPicture picture = FitThumbnail(test::BlackPng(c.width, c.height));
    const std::string size = std::to_string(c.width) + " × " + std::to_string(c.height);
    EXPECT_EQ(picture.thumbnail.has_value(), c.taken) << size << ": " << picture.missing;
    if (!c.taken) {
      EXPECT_EQ(picture.missing, "она слишком велика: " + size +
                                     " точек, а берётся не больше 40 мегапикселей и 16000 точек "
                                     "по стороне");
    }
  }
}

// A figure of /proc/self/status in kilobytes ("VmHWM", "VmRSS"), or -1.
long StatusKilobytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

// 30000 x 30000 pixels in a file of about 110 KB: decoded, three bytes a
// pixel, it would take 2.7 GB. A child process does the work, its peak
// resident memory first set back to what it holds (so the test program's own
// memory and a sanitizer's do not count), and tells how far the peak rose.
TEST(CardPicture, AHugePictureIsRefusedBeforeItsPixelsTakeTheMemory) {
  const std::string huge = test::BlackPng(30000, 30000);
  ASSERT_LT(huge.size(), 200u * 1024);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    alarm(120);  // a child that hangs ends, and so does the parent's read
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak is what is held now
    const long before = StatusKilobytes("VmRSS");
    const long peakAfterReset = StatusKilobytes("VmHWM");
    const CardPicture picture = FitThumbnail(huge);
    const long risen = before < 0 || peakAfterReset > before + 1024
                           ? -1  // the peak was not set back
                           : StatusKilobytes("VmHWM") - before;
    const std::string said =
        std::to_string(risen) + "\n" + (picture.thumbnail ? "taken" : picture.missing);
    [[maybe_unused]] const auto written = write(pipeEnds[1], said.data(), said.size());
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string said;
  char buffer[512];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  const std::size_t line = said.find('\n');
  ASSERT_NE(line, std::string::npos) << said;
  EXPECT_EQ(said.substr(line + 1),
            "она слишком велика: 30000 × 30000 точек, а берётся не больше 40 мегапикселей и 16000 "
            "точек по стороне");
  const long risenKilobytes = std::stol(said.substr(0, line));
  ASSERT_GE(risenKilobytes, 0) << "the child's peak memory could not be set back";
  EXPECT_LT(risenKilobytes / 1024, 300) << "megabytes the child's peak resident memory rose by";
}

}  // namespace
}  // namespace quillbay
