#pragma once
#include <optional>
#include <string_view>

// The size a picture claims, read from the first bytes of its file without
// handing a byte to a decoder: a file of a few kilobytes can claim gigapixels,
// and a decoder may allocate them before it reads a pixel.
namespace quillbay {

enum class PictureFormat { kPng, kJpeg, kGif, kWebp };

struct PictureHeader {
  PictureFormat format = PictureFormat::kPng;
  long long width = 0;
  long long height = 0;
};

enum class HeaderFault {
  kNone,
  kNotAPicture,  // none of the four formats' signatures
  kDamaged,      // a signature, but the size is missing, cut off or zero
};

struct HeaderReading {
  std::optional<PictureHeader> header;
  HeaderFault fault = HeaderFault::kNone;
};

HeaderReading ReadPictureHeader(std::string_view bytes);

// "png", "jpeg", "gif", "webp": GdkPixbuf's names of the loaders.
const char* LoaderName(PictureFormat format);

}  // namespace quillbay
