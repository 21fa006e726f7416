// A picture to post is untrusted: its size is read from its header and
// refused before a decoder allocates a pixel, its bytes are bounded, and a
// file that is no picture, or a broken one, is said so in Russian.
#include "publishing/post_picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "publishing/picture_header.h"
#include "support/png_file.h"
#include "support/test_environment.h"

namespace quillbay {
namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, ObjectUnref>;

// A grey gradient, saved by GdkPixbuf in `type` ("jpeg", "webp", "gif" is
// not written by it).
std::string Saved(int width, int height, const char* type) {
  Pixbuf pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, false, 8, width, height));
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x) pixels[y * stride + x] = static_cast<guchar>(x + y);
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, type, nullptr, nullptr))
      << type;
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

std::string Le(unsigned value, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// An extended WebP whose canvas is `width` x `height`, its one frame a small
// lossy picture: a few hundred bytes.
std::string WebpClaiming(unsigned width, unsigned height) {
  const std::string small = Saved(16, 16, "webp");
  const std::string frame = small.substr(12);  // the VP8 or VP8L chunk as saved
  std::string body = "WEBP";
  body += "VP8X" + Le(10, 4) + std::string(4, '\0') + Le(width - 1, 3) + Le(height - 1, 3);
  body += frame;
  return "RIFF" + Le(static_cast<unsigned>(body.size()), 4) + body;
}

// A JPEG whose frame claims `width` x `height`: a small one with its size
// written over.
std::string JpegClaiming(unsigned width, unsigned height) {
  std::string jpeg = Saved(64, 64, "jpeg");
  const std::size_t frame = jpeg.find("\xFF\xC0");
  EXPECT_NE(frame, std::string::npos);
  jpeg[frame + 5] = static_cast<char>(height >> 8);
  jpeg[frame + 6] = static_cast<char>(height & 0xFF);
  jpeg[frame + 7] = static_cast<char>(width >> 8);
  jpeg[frame + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

std::string GifClaiming(unsigned width, unsigned height) {
  // A one-pixel frame in a screen of the claimed size.
  return "GIF89a" + Le(width, 2) + Le(height, 2) + std::string("\x00\x00\x00", 3) + "\x2C" +
         Le(0, 4) + Le(1, 2) + Le(1, 2) + std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
}

TEST(PictureHeader, TheSizeIsReadFromEachFormatsHeader) {
  std::string exifFirst = Saved(300, 200, "jpeg");
  // An APP1 segment of 2000 bytes before the frame, as cameras write.
  exifFirst.insert(2, std::string("\xFF\xE1\x07\xD0", 4) + std::string(1998, 'x'));
  struct Case {
    const char* what;
    std::string bytes;
    HeaderFault fault;
    long long width, height;
  } const cases[] = {
      {"a PNG", test::BlackPng(640, 480), HeaderFault::kNone, 640, 480},
      {"a PNG claiming gigapixels", test::BlackPng(30000, 30000).substr(0, 40), HeaderFault::kNone,
       30000, 30000},
      {"a JPEG", Saved(320, 240, "jpeg"), HeaderFault::kNone, 320, 240},
      {"a JPEG with EXIF first", exifFirst, HeaderFault::kNone, 300, 200},
      {"a JPEG claiming gigapixels", JpegClaiming(30000, 30000), HeaderFault::kNone, 30000, 30000},
      {"a JPEG cut before its frame", exifFirst.substr(0, 1000), HeaderFault::kDamaged, 0, 0},
      {"a WebP", Saved(123, 45, "webp"), HeaderFault::kNone, 123, 45},
      {"a WebP canvas of gigapixels", WebpClaiming(30000, 30000), HeaderFault::kNone, 30000, 30000},
      {"a GIF", GifClaiming(65535, 2), HeaderFault::kNone, 65535, 2},
      {"a GIF of no size", GifClaiming(0, 10), HeaderFault::kDamaged, 0, 0},
      {"a PNG's signature only", "\x89PNG\r\n\x1a\n", HeaderFault::kDamaged, 0, 0},
      {"a RIFF of sound", "RIFF\x10\0\0\0WAVEfmt ", HeaderFault::kNotAPicture, 0, 0},
      {"a page", "<!DOCTYPE html>", HeaderFault::kNotAPicture, 0, 0},
      {"nothing", "", HeaderFault::kNotAPicture, 0, 0},
  };
  for (const Case& c : cases) {
    const HeaderReading reading = ReadPictureHeader(c.bytes);
    EXPECT_EQ(reading.fault, c.fault) << c.what;
    ASSERT_EQ(reading.header.has_value(), c.fault == HeaderFault::kNone) << c.what;
    if (!reading.header) continue;
    EXPECT_EQ(reading.header->width, c.width) << c.what;
    EXPECT_EQ(reading.header->height, c.height) << c.what;
  }
}

// A figure of /proc/self/status in kilobytes ("VmHWM", "VmRSS"), or -1.
long StatusKilobytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

struct ChildSaid {
  long risenKilobytes = -1;
  std::string notice;
};

// Prepares `bytes` in a child process whose peak resident memory is first set
// back to what it holds, and tells how far the peak rose and what was said.
ChildSaid PreparedInAChild(const std::string& bytes) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    alarm(120);  // a child that hangs ends, and so does the parent's read
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS");
    const long peakAfterReset = StatusKilobytes("VmHWM");
    const PictureOutcome outcome = PreparePicture(bytes, "огромная", PictureLimits{});
    const long risen =
        before < 0 || peakAfterReset > before + 1024 ? -1 : StatusKilobytes("VmHWM") - before;
    const std::string said =
        std::to_string(risen) + "\n" + (outcome.picture ? "taken" : outcome.notice);
    [[maybe_unused]] const auto written = write(pipeEnds[1], said.data(), said.size());
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string said;
  char buffer[1024];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const std::size_t line = said.find('\n');
  if (!WIFEXITED(status) || line == std::string::npos) return {-1, "the child ended: " + said};
  return {std::stol(said.substr(0, line)), said.substr(line + 1)};
}

// 30000 x 30000 pixels, decoded at three or four bytes each, would take
// gigabytes; each file here is at most a few hundred kilobytes.
TEST(PostPicture, AHugeClaimIsRefusedBeforeItsPixelsTakeTheMemory) {
  struct Case {
    const char* what;
    std::string bytes;
  } const cases[] = {
      {"WebP", WebpClaiming(30000, 30000)},
      {"PNG", test::BlackPng(30000, 30000)},
      {"JPEG", JpegClaiming(30000, 30000)},
  };
  for (const Case& c : cases) {
    ASSERT_LT(c.bytes.size(), 200u * 1024) << c.what;
    const ChildSaid said = PreparedInAChild(c.bytes);
    EXPECT_EQ(said.notice,
              "Картинка «огромная» слишком велика: 30000 × 30000 точек, а берётся не больше 40 "
              "мегапикселей и 16000 точек по стороне. Пост уйдёт без неё. Уменьшите её и "
              "выберите снова.")
        << c.what;
    ASSERT_GE(said.risenKilobytes, 0)
        << c.what << ": the child's peak memory could not be set back";
    EXPECT_LT(said.risenKilobytes / 1024, 100)
        << c.what << ": megabytes the child's peak resident memory rose by";
  }
}

class PictureFile : public ::testing::Test {
 protected:
  std::filesystem::path Written(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  const std::filesystem::path folder_ = test::MakeTempDir("pictures");
};

TEST_F(PictureFile, WhatCannotBeReadIsSaidAndLeftOut) {
  const std::string jpeg = Saved(400, 300, "jpeg");
  ASSERT_TRUE(PreparePictureFile(Written("whole.jpg", jpeg), PictureLimits{}).picture)
      << "the whole file, to show that its cut copy fails for being cut";
  const std::filesystem::path pipe = folder_ / "pipe.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::filesystem::path big = Written("big.png", "\x89PNG");
  std::filesystem::resize_file(big, kPictureFileByteLimit + 1);  // sparse: costs no disk
  struct Case {
    std::filesystem::path path;
    const char* notice;
  } const cases[] = {
      {Written("cut.jpg", jpeg.substr(0, jpeg.size() / 2)),
       "Картинку «cut.jpg» не прочитать: её файл повреждён или обрезан. Пост уйдёт без неё. "
       "Сохраните её заново или выберите другую."},
      {Written("notes.png", "Это не картинка, а текст.\n"),
       "«notes.png» — не картинка PNG, JPEG, WebP или GIF. Пост уйдёт без неё. Выберите картинку "
       "одного из этих видов."},
      {Written("empty.gif", ""),
       "«empty.gif» — не картинка PNG, JPEG, WebP или GIF. Пост уйдёт без неё. Выберите картинку "
       "одного из этих видов."},
      {folder_ / "gone.png",
       "Файл «gone.png» не открыть: его нет или его не дают прочитать. Пост уйдёт без неё. "
       "Выберите его снова."},
      {pipe,
       "Файл «pipe.png» не открыть: его нет или его не дают прочитать. Пост уйдёт без неё. "
       "Выберите его снова."},
      {big,
       "Файл «big.png» больше 50 мегабайт. Пост уйдёт без неё. Уменьшите картинку и выберите "
       "снова."},
  };
  for (const Case& c : cases) {
    const PictureOutcome outcome = PreparePictureFile(c.path, PictureLimits{});
    EXPECT_FALSE(outcome.picture) << c.path;
    EXPECT_EQ(outcome.notice, c.notice) << c.path;
  }
}

TEST_F(PictureFile, EachFormatIsEncodedAgainWithinTheNetworksLimits) {
  struct Case {
    const char* name;
    std::string bytes;
    PictureLimits limits;
    int width, height;
  } const cases[] = {
      {"as it is.webp", Saved(600, 400, "webp"), {}, 600, 400},
      {"pixels.jpg", Saved(2000, 1000, "jpeg"), {.maxPixels = 500000}, 1000, 500},
      {"sides.png", test::BlackPng(3000, 1000), {.maxSideSum = 2000}, 1500, 500},
      {"bytes.jpg", Saved(1600, 1200, "jpeg"), {.maxBytes = 20000}, 0, 0},
  };
  for (const Case& c : cases) {
    const PictureOutcome outcome = PreparePictureFile(Written(c.name, c.bytes), c.limits);
    ASSERT_TRUE(outcome.picture) << c.name << ": " << outcome.notice;
    const PostPicture& picture = *outcome.picture;
    EXPECT_NE(picture.bytes, c.bytes) << c.name << ": passed on as it came";
    EXPECT_LE(picture.bytes.size(), c.limits.maxBytes) << c.name;
    EXPECT_EQ(ReadPictureHeader(picture.bytes).header->width, picture.width) << c.name;
    EXPECT_EQ(ReadPictureHeader(picture.bytes).header->height, picture.height) << c.name;
    if (c.width) {
      EXPECT_NEAR(picture.width, c.width, 1) << c.name;
      EXPECT_NEAR(picture.height, c.height, 1) << c.name;
    } else {
      EXPECT_LT(picture.width, 1600) << c.name << ": scaled down to fit the bytes";
      EXPECT_NEAR(static_cast<double>(picture.width) / picture.height, 4.0 / 3, 0.02) << c.name;
    }
  }
}

}  // namespace
}  // namespace quillbay
