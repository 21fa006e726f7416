#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>

namespace quillbay::test {

// A valid PNG of `width` x `height` black pixels, one bit each: its rows are
// deflated as they are made, so a picture of gigapixels is a file of a few
// hundred kilobytes and never whole in the test's memory.
inline std::string BlackPng(std::uint32_t width, std::uint32_t height) {
  const auto number = [](std::string& to, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) to += static_cast<char>((value >> shift) & 0xFF);
  };
  std::string png = "\x89PNG\r\n\x1a\n";
  const auto chunk = [&](const char* type, const std::string& data) {
    number(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    number(png, static_cast<std::uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
  };
  std::string header;
  number(header, width);
  number(header, height);
  header +=
      std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
  chunk("IHDR", header);

  z_stream stream{};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  std::string row((width + 7) / 8 + 1, '\0');  // a filter byte, then the bits
  std::string data;
  char out[64 * 1024];
  for (std::uint32_t y = 0; y < height; ++y) {
    stream.next_in = reinterpret_cast<Bytef*>(row.data());
    stream.avail_in = static_cast<uInt>(row.size());
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out);
      stream.avail_out = sizeof out;
      deflate(&stream, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
      data.append(out, sizeof out - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  chunk("IDAT", data);
  chunk("IEND", "");
  return png;
}

}  // namespace quillbay::test
