#include "publishing/picture_fitting.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

#include "publishing/picture_header.h"

namespace quillbay {
namespace {

constexpr int kMaxDecodedSide = 4000;
constexpr std::size_t kWrittenAtOnce = 64 * 1024;

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, ObjectUnref>;

bool WithinLimits(long long width, long long height) {
  return width > 0 && height > 0 && width <= kPictureSideLimit && height <= kPictureSideLimit &&
         width * height <= kPicturePixelLimit;
}

struct Sizing {
  int width = 0;
  int height = 0;
  bool refused = false;
};

// The loader's own word on the size: a second line behind the header, for a
// frame of a GIF drawn past its screen, say. Told a size of nothing, the
// loaders stop before allocating the pixels.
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

Pixbuf Decode(const std::string& bytes, FittedPicture& result) {
  const HeaderReading header = ReadPictureHeader(bytes);
  if (!header.header) {
    result.fault = header.fault == HeaderFault::kNotAPicture ? PictureFault::kNotAPicture
                                                             : PictureFault::kDamaged;
    return nullptr;
  }
  result.format = LoaderName(header.header->format);
  if (!WithinLimits(header.header->width, header.header->height)) {
    result.fault = PictureFault::kTooLarge;
    result.claimedWidth = header.header->width;
    result.claimedHeight = header.header->height;
    return nullptr;
  }
  GError* error = nullptr;
  std::unique_ptr<GdkPixbufLoader, ObjectUnref> loader(
      gdk_pixbuf_loader_new_with_type(result.format.c_str(), &error));
  if (!loader) {
    g_clear_error(&error);
    result.fault = PictureFault::kNoReader;
    return nullptr;
  }
  Sizing sizing;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(SizePrepared), &sizing);
  // In pieces, so that nothing more is handed to the loader once the size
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
    result.fault = PictureFault::kTooLarge;
    result.claimedWidth = sizing.width;
    result.claimedHeight = sizing.height;
    return nullptr;
  }
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (!pixbuf) {
    result.fault = PictureFault::kDamaged;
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

// The factor that brings a picture within the network's pixel count and sum
// of sides, or 1.
double SizeFactor(int width, int height, const PictureLimits& limits) {
  double factor = 1;
  const double pixels = static_cast<double>(width) * height;
  if (limits.maxPixels > 0 && pixels > limits.maxPixels)
    factor = std::sqrt(limits.maxPixels / pixels);
  if (limits.maxSideSum > 0 && width + height > limits.maxSideSum)
    factor = std::min(factor, static_cast<double>(limits.maxSideSum) / (width + height));
  return factor;
}

void Take(FittedPicture& result, std::string bytes, const char* mimeType, GdkPixbuf* pixbuf) {
  result.bytes = std::move(bytes);
  result.mimeType = mimeType;
  result.width = gdk_pixbuf_get_width(pixbuf);
  result.height = gdk_pixbuf_get_height(pixbuf);
}

}  // namespace

FittedPicture FitPicture(const std::string& imageBytes, const PictureLimits& limits) {
  FittedPicture result;
  const Pixbuf pixbuf = Decode(imageBytes, result);
  if (!pixbuf) return result;
  int width = gdk_pixbuf_get_width(pixbuf.get());
  int height = gdk_pixbuf_get_height(pixbuf.get());
  Pixbuf scaled(GDK_PIXBUF(g_object_ref(pixbuf.get())));
  if (const double factor = SizeFactor(width, height, limits); factor < 1) {
    width = std::max(1, static_cast<int>(width * factor));
    height = std::max(1, static_cast<int>(height * factor));
    scaled.reset(gdk_pixbuf_scale_simple(pixbuf.get(), width, height, GDK_INTERP_BILINEAR));
    if (!scaled) {
      result.fault = PictureFault::kCannotShrink;
      return result;
    }
  }
  if (gdk_pixbuf_get_has_alpha(scaled.get()))
    if (auto png = Encoded(scaled.get(), "png"); png && png->size() <= limits.maxBytes) {
      Take(result, std::move(*png), "image/png", scaled.get());
      return result;
    }
  for (int attempt = 0; attempt < 12; ++attempt) {
    auto jpeg = Jpeg(scaled.get());
    if (!jpeg) break;
    if (jpeg->size() <= limits.maxBytes) {
      Take(result, std::move(*jpeg), "image/jpeg", scaled.get());
      return result;
    }
    // The bytes shrink roughly with the area.
    const double factor =
        std::min(0.9, std::sqrt(static_cast<double>(limits.maxBytes) / jpeg->size()) * 0.95);
    width = std::max(1, static_cast<int>(width * factor));
    height = std::max(1, static_cast<int>(height * factor));
    scaled.reset(gdk_pixbuf_scale_simple(pixbuf.get(), width, height, GDK_INTERP_BILINEAR));
    if (!scaled) break;
  }
  result.fault = PictureFault::kCannotShrink;
  return result;
}

}  // namespace quillbay
