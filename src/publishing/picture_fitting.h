#pragma once
#include <cstddef>
#include <string>

// A picture from outside (a page's og:image, a file the blogger picks) made
// into one the program encoded itself, within what a network takes. Its size
// is read from the header and checked before a decoder sees a byte.
namespace quillbay {

// No picture people post comes near these; past them a picture is refused
// from its header, before a byte of its pixels is allocated.
inline constexpr long long kPicturePixelLimit = 40000000;
inline constexpr int kPictureSideLimit = 16000;

struct PictureLimits {
  std::size_t maxBytes = 1000000;
  long long maxPixels = kPicturePixelLimit;  // width × height of what is sent
  long long maxSideSum = 0;                  // width + height, where a network counts so; 0: none
};

enum class PictureFault {
  kNone,
  kNotAPicture,   // not a PNG, JPEG, WebP or GIF
  kDamaged,       // cut off or broken
  kTooLarge,      // its header claims more than the limits: claimedWidth × claimedHeight
  kNoReader,      // this system has no loader for its format
  kCannotShrink,  // not within maxBytes even scaled down
};

struct FittedPicture {
  PictureFault fault = PictureFault::kNone;
  std::string bytes;     // with kNone
  std::string mimeType;  // image/jpeg or image/png
  int width = 0;
  int height = 0;
  long long claimedWidth = 0;  // with kTooLarge
  long long claimedHeight = 0;
  std::string format;  // "png", "jpeg", "gif", "webp" as read from the header
};

// Decoded (never larger than 4000 pixels a side in memory) and encoded again
// within `limits`: a PNG with transparency as a PNG when that fits, anything
// else as a JPEG, scaled down until it fits.
FittedPicture FitPicture(const std::string& imageBytes, const PictureLimits& limits);

}  // namespace quillbay
