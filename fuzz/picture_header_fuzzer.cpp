// The size a picture's header claims, from whatever bytes a file or a page
// gives: read without reading past them, a size only where it is one (never
// zero, never more than the format can say), and a claim past the limits
// refused by the fitting as it is read, before any decoder is asked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "publishing/picture_fitting.h"
#include "publishing/picture_header.h"

namespace {

using namespace quillbay;
using fuzz::Check;

long long Largest(PictureFormat format) {
  switch (format) {
    case PictureFormat::kPng:
      return 0xFFFFFFFFLL;
    case PictureFormat::kJpeg:
    case PictureFormat::kGif:
      return 0xFFFF;
    case PictureFormat::kWebp:
      return 1LL << 24;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const HeaderReading reading = ReadPictureHeader(bytes);
  if (!reading.header) {
    Check(reading.fault != HeaderFault::kNone, "a header without a size says why");
    return 0;
  }
  const PictureHeader& header = *reading.header;
  Check(reading.fault == HeaderFault::kNone, "a size read is no fault");
  Check(header.width > 0 && header.height > 0, "a size read is never zero");
  Check(header.width <= Largest(header.format) && header.height <= Largest(header.format),
        "a size read is one the format can say");
  if (header.width > kPictureSideLimit || header.height > kPictureSideLimit ||
      header.width * header.height > kPicturePixelLimit) {
    const FittedPicture fitted = FitPicture(bytes, PictureLimits{});
    Check(fitted.fault == PictureFault::kTooLarge, "a claim past the limits is refused");
    Check(fitted.claimedWidth == header.width && fitted.claimedHeight == header.height,
          "the refusal names the size the header claims");
  }
  return 0;
}
