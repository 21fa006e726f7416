#include "publishing/card_picture.h"

#include "common/russian_counts.h"

namespace quillbay {
namespace {

std::string TooLarge(long long width, long long height) {
  return "она слишком велика: " + std::to_string(width) + " × " + std::to_string(height) +
         " точек, а берётся не больше " + std::to_string(kPicturePixelLimit / 1000000) +
         " мегапикселей и " + std::to_string(kPictureSideLimit) + " точек по стороне";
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
  const FittedPicture fitted = FitPicture(imageBytes, PictureLimits{.maxBytes = maxBytes});
  switch (fitted.fault) {
    case PictureFault::kNone:
      result.thumbnail = Thumbnail{fitted.bytes, fitted.mimeType};
      break;
    case PictureFault::kNotAPicture:
      result.missing = "по её адресу не картинка JPEG, PNG, WebP или GIF";
      break;
    case PictureFault::kDamaged:
      result.missing = "её файл повреждён";
      break;
    case PictureFault::kTooLarge:
      result.missing = TooLarge(fitted.claimedWidth, fitted.claimedHeight);
      break;
    case PictureFault::kNoReader:
      result.missing = "картинки такого вида программа не читает";
      break;
    case PictureFault::kCannotShrink:
      result.missing =
          "её не удалось уменьшить до " + Counted(static_cast<double>(maxBytes), kByteWordGenitive);
      break;
  }
  return result;
}

}  // namespace quillbay
