#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "publishing/picture_fitting.h"

// A link card's picture made from the bytes of a page's og:image: decoded and
// encoded again by the program, never passed on as it came.
namespace quillbay {

inline constexpr std::size_t kThumbnailByteLimit = 1000000;

struct Thumbnail {
  std::string bytes;
  std::string mimeType;  // image/jpeg or image/png
};

// A card's picture, or why there is none.
struct CardPicture {
  std::optional<Thumbnail> thumbnail;
  std::string missing;  // in Russian, as the preview says it; empty with a thumbnail
};

// A JPEG, PNG, WebP or GIF within the pixel limits, fitted within `maxBytes`
// (see FitPicture).
CardPicture FitThumbnail(const std::string& imageBytes, std::size_t maxBytes = kThumbnailByteLimit);

}  // namespace quillbay
