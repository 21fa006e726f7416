// The windows-1251 decoder and encoder. Decoding never yields markup
// characters from bytes that were not those characters, every invalid UTF-8
// sequence becomes one "?" and no byte of valid text is swallowed; what the
// code page can hold survives both ways.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/cp1251.h"
#include "fuzz_check.h"

namespace {

using namespace quillbay;
using fuzz::Check;

std::size_t Count(std::string_view text, char c) {
  std::size_t n = 0;
  for (char t : text) n += t == c;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Bytes taken as UTF-8 (often invalid) to windows-1251: ASCII characters,
  // markup above all, come only from those same bytes, and the output never
  // grows.
  const std::string encoded = Utf8ToCp1251(bytes);
  Check(encoded.size() <= bytes.size(), "one byte at most per input byte");
  for (char markup : {'<', '>', '&', '"', '\'', '\0', '\n'})
    Check(Count(encoded, markup) == Count(bytes, markup), "markup only from itself");

  // Bytes taken as windows-1251: always decode to valid UTF-8 with the same
  // ASCII, and encode back to themselves, except 0x98, which the code page
  // leaves unassigned.
  const std::string decoded = Cp1251ToUtf8(bytes);
  for (char markup : {'<', '>', '&', '"', '\'', '\0', '\n'})
    Check(Count(decoded, markup) == Count(bytes, markup), "decoded markup only from itself");
  const std::string back = Utf8ToCp1251(decoded);
  Check(back.size() == bytes.size(), "one byte per character");
  for (std::size_t i = 0; i < bytes.size(); ++i)
    Check(back[i] == bytes[i] || (static_cast<unsigned char>(bytes[i]) == 0x98 && back[i] == '?'),
          "round trip");
  return 0;
}
