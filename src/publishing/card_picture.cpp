#include "publishing/card_picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

#include "common/russian_counts.h"

namespace quillbay {
namespace {

constexpr int kMaxDecodedSide = 4000;
constexpr std::size_t kWrittenAtOnce = 64 * 1024;

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, ObjectUnref>;

// The formats taken, by their first bytes. Their loaders, told a size of
// nothing when the header is read, stop before allocating the pixels
// (measured: a 30000 x 30000 PNG, JPEG and GIF stay at a few megabytes);
// others are not taken on trust.
const char* FormatOf(std::string_view bytes) {
  if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0) return "png";
  if (bytes.rfind("\xFF\xD8\xFF", 0) == 0) return "jpeg";
  if (bytes.rfind("GIF87a", 0) == 0 || bytes.rfind("GIF89a", 0) == 0) return "gif";
  return nullptr;
}

bool WithinLimits(int width, int height) {
  return width > 0 && height > 0 && width <= kPictureSideLimit && height <= kPictureSideLimit &&
         static_cast<long long>(width) * height <= kPicturePixelLimit;
}

struct Sizing {
  int width = 0;
  int height = 0;
  bool refused = false;
};

void SizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto& sizing = *static_cast<Sizing*>(data);
  sizing.width = width;
  sizing.height = height;
  if (!WithinLimits(width, height)) {
    sizing.refused = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  if (width <= kMaxDecodedSide && height <= kMaxDecodedSide) return;
  const double scale = static_cast<double>(kMaxDecodedSide) / std::max(width, height);
  gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(width * scale)),
                             std::max(1, static_cast<int>(height * scale)));
}

std::string TooLarge(int width, int height) {
  return "она слишком велика: " + std::to_string(width) + " × " + std::to_string(height) +
         " точек, а берётся не больше " + std::to_string(kPicturePixelLimit / 1000000) +
         " мегапикселей и " + std::to_string(kPictureSideLimit) + " точек по стороне";
}

Pixbuf Decode(const std::string& bytes, std::string& missing) {
  const char* format = FormatOf(bytes);
  if (!format) {
    missing = "по её адресу не картинка JPEG, PNG или GIF";
    return nullptr;
  }
  GError* error = nullptr;
  std::unique_ptr<GdkPixbufLoader, ObjectUnref> loader(
      gdk_pixbuf_loader_new_with_type(format, &error));
  if (!loader) {
    g_clear_error(&error);
    missing = "картинки такого вида программа не читает";
    return nullptr;
  }
  Sizing sizing;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(SizePrepared), &sizing);
  // In pieces, so that nothing more is handed to the loader once the header
  // has been refused.
  bool written = true;
  for (std::size_t at = 0; written && !sizing.refused && at < bytes.size(); at += kWrittenAtOnce)
    written =
        gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()) + at,
                                std::min(kWrittenAtOnce, bytes.size() - at), &error);
  g_clear_error(&error);
  const bool closed = gdk_pixbuf_loader_close(loader.get(), &error);
  g_clear_error(&error);
  if (sizing.refused) {
    missing = TooLarge(sizing.width, sizing.height);
    return nullptr;
  }
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (!pixbuf) {
    missing = "её файл повреждён";
    return nullptr;
  }
  return Pixbuf(GDK_PIXBUF(g_object_ref(pixbuf)));
}

std::optional<std::string> Encoded(GdkPixbuf* pixbuf, const char* type) {
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const bool saved = std::string_view(type) == "jpeg"
                         ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error,
                                                     "quality", "85", nullptr)
                         : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error,
                                                     "compression", "9", nullptr);
  g_clear_error(&error);
  if (!saved) return std::nullopt;
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

std::optional<std::string> Jpeg(GdkPixbuf* pixbuf) {
  // JPEG has no transparency: an image with alpha is laid on white first.
  Pixbuf flat;
  if (gdk_pixbuf_get_has_alpha(pixbuf)) {
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    flat.reset(gdk_pixbuf_composite_color_simple(pixbuf, w, h, GDK_INTERP_NEAREST, 255, 8, 0xFFFFFF,
                                                 0xFFFFFF));
    if (!flat) return std::nullopt;
    pixbuf = flat.get();
  }
  return Encoded(pixbuf, "jpeg");
}

}  // namespace

std::optional<CardPixels> ThumbnailPixels(const Thumbnail& thumbnail, int maxSide) {
  std::string missing;
  const Pixbuf decoded = Decode(thumbnail.bytes, missing);
  if (!decoded || maxSide < 1) return std::nullopt;
  int width = gdk_pixbuf_get_width(decoded.get());
  int height = gdk_pixbuf_get_height(decoded.get());
  Pixbuf pixbuf(GDK_PIXBUF(g_object_ref(decoded.get())));
  if (width > maxSide || height > maxSide) {
    const double scale = static_cast<double>(maxSide) / std::max(width, height);
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
    pixbuf.reset(gdk_pixbuf_scale_simple(decoded.get(), width, height, GDK_INTERP_BILINEAR));
    if (!pixbuf) return std::nullopt;
  }
  // Thumbnails are made 8 bits a channel; anything else is not one of ours.
  if (gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8) return std::nullopt;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf.get());
  if (channels != (alpha ? 4 : 3)) return std::nullopt;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf.get());
  CardPixels pixels;
  pixels.width = width;
  pixels.height = height;
  pixels.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  unsigned char* out = pixels.rgba.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const guchar* p = data + static_cast<std::size_t>(y) * stride + x * channels;
      *out++ = p[0];
      *out++ = p[1];
      *out++ = p[2];
      *out++ = alpha ? p[3] : 255;
    }
  return pixels;
}

CardPicture FitThumbnail(const std::string& imageBytes, std::size_t maxBytes) {
  CardPicture result;
  const Pixbuf pixbuf = Decode(imageBytes, result.missing);
  if (!pixbuf) return result;
  if (gdk_pixbuf_get_has_alpha(pixbuf.get()))
    if (const auto png = Encoded(pixbuf.get(), "png"); png && png->size() <= maxBytes) {
      result.thumbnail = Thumbnail{*png, "image/png"};
      return result;
    }
  int width = gdk_pixbuf_get_width(pixbuf.get());
  int height = gdk_pixbuf_get_height(pixbuf.get());
  Pixbuf scaled(GDK_PIXBUF(g_object_ref(pixbuf.get())));
  for (int attempt = 0; attempt < 12; ++attempt) {
    const auto jpeg = Jpeg(scaled.get());
    if (!jpeg) break;
    if (jpeg->size() <= maxBytes) {
      result.thumbnail = Thumbnail{*jpeg, "image/jpeg"};
      return result;
    }
    // The bytes shrink roughly with the area.
    const double factor =
        std::min(0.9, std::sqrt(static_cast<double>(maxBytes) / jpeg->size()) * 0.95);
    width = std::max(1, static_cast<int>(width * factor));
    height = std::max(1, static_cast<int>(height * factor));
    scaled.reset(gdk_pixbuf_scale_simple(pixbuf.get(), width, height, GDK_INTERP_BILINEAR));
    if (!scaled) break;
  }
  result.missing =
      "её не удалось уменьшить до " + Counted(static_cast<double>(maxBytes), kByteWordGenitive);
  return result;
}

}  // namespace quillbay
