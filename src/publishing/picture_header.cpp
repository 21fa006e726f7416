#include "publishing/picture_header.h"

#include <cstdint>

namespace quillbay {
namespace {

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

HeaderReading Damaged() { return {std::nullopt, HeaderFault::kDamaged}; }

HeaderReading Sized(PictureFormat format, long long width, long long height) {
  if (width <= 0 || height <= 0) return Damaged();
  return {PictureHeader{format, width, height}, HeaderFault::kNone};
}

// The first chunk of a PNG is its IHDR.
HeaderReading Png(std::string_view bytes) {
  if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR" || BigEndian(bytes, 8, 4) != 13)
    return Damaged();
  return Sized(PictureFormat::kPng, BigEndian(bytes, 16, 4), BigEndian(bytes, 20, 4));
}

// A JPEG cut short still decodes (libjpeg fills the rest with grey and
// GdkPixbuf says nothing), so its end is looked for: the end-of-image marker
// after the first scan. Inside a scan a 0xFF byte is always followed by 0 or
// a restart marker, so 0xFF 0xD9 there is the end; a thumbnail's own end
// stands before the scan, in its segment.
bool EndsWhole(std::string_view bytes, std::size_t at) {
  while (at + 4 <= bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) != 0xFF) return false;
    const unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xDA) return bytes.find("\xFF\xD9", at + 2) != std::string_view::npos;
    if (marker == 0xD9) return false;
    at += 2 + BigEndian(bytes, at + 2, 2);
  }
  return false;
}

// The size stands in the first start-of-frame segment, after any number of
// others (EXIF, colour profiles, tables), each of which says its length.
HeaderReading Jpeg(std::string_view bytes) {
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) != 0xFF) return Damaged();
    const unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
    if (marker == 0xFF) {  // fill bytes before a marker
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;  // markers without a length
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return Damaged();  // the end or the scan before a frame
    const std::uint32_t length = BigEndian(bytes, at + 2, 2);
    if (length < 2) return Damaged();
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || at + 9 > bytes.size()) return Damaged();
      if (!EndsWhole(bytes, at)) return Damaged();
      return Sized(PictureFormat::kJpeg, BigEndian(bytes, at + 7, 2), BigEndian(bytes, at + 5, 2));
    }
    at += 2 + length;
  }
  return Damaged();
}

// The logical screen: every frame is drawn into it.
HeaderReading Gif(std::string_view bytes) {
  if (bytes.size() < 10) return Damaged();
  return Sized(PictureFormat::kGif, LittleEndian(bytes, 6, 2), LittleEndian(bytes, 8, 2));
}

// RIFF, then one of three first chunks: VP8 (lossy), VP8L (lossless) or
// VP8X (extended, with the canvas size of an animation or of layers).
HeaderReading Webp(std::string_view bytes) {
  if (bytes.size() < 30) return Damaged();
  const std::string_view chunk = bytes.substr(12, 4);
  if (chunk == "VP8 ") {
    if (bytes.substr(23, 3) != "\x9D\x01\x2A") return Damaged();
    return Sized(PictureFormat::kWebp, LittleEndian(bytes, 26, 2) & 0x3FFF,
                 LittleEndian(bytes, 28, 2) & 0x3FFF);
  }
  if (chunk == "VP8L") {
    if (static_cast<unsigned char>(bytes[20]) != 0x2F) return Damaged();
    const std::uint32_t bits = LittleEndian(bytes, 21, 4);
    return Sized(PictureFormat::kWebp, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (chunk == "VP8X")
    return Sized(PictureFormat::kWebp, LittleEndian(bytes, 24, 3) + 1LL,
                 LittleEndian(bytes, 27, 3) + 1LL);
  return Damaged();
}

}  // namespace

HeaderReading ReadPictureHeader(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return Png(bytes);
  if (bytes.starts_with("\xFF\xD8\xFF")) return Jpeg(bytes);
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return Gif(bytes);
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
    return Webp(bytes);
  return {std::nullopt, HeaderFault::kNotAPicture};
}

const char* LoaderName(PictureFormat format) {
  switch (format) {
    case PictureFormat::kPng:
      return "png";
    case PictureFormat::kJpeg:
      return "jpeg";
    case PictureFormat::kGif:
      return "gif";
    case PictureFormat::kWebp:
      return "webp";
  }
  return "png";
}

}  // namespace quillbay
