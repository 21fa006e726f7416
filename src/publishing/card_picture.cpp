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
