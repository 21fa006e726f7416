#include "networks/bluesky/record_key.h"

#include <mutex>
#include <random>

namespace quillbay {
namespace {

constexpr char kAlphabet[] = "234567abcdefghijklmnopqrstuvwxyz";

std::uint32_t ProcessClockId() {
  static const std::uint32_t id = [] {
    std::random_device random;
    return random() & 0x3FF;
  }();
  return id;
}

}  // namespace

std::string RecordKeyOf(std::uint64_t microseconds, std::uint32_t clockId) {
  const std::uint64_t value =
      ((microseconds & ((std::uint64_t{1} << 53) - 1)) << 10) | (clockId & 0x3FF);
  std::string key(13, '2');
  for (int i = 12; i >= 0; --i)
    key[static_cast<std::size_t>(i)] = kAlphabet[(value >> (5 * (12 - i))) & 31];
  return key;
}

std::string NewRecordKey(std::chrono::system_clock::time_point now) {
  static std::mutex guard;
  static std::uint64_t last = 0;
  auto micros = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count());
  {
    const std::lock_guard lock(guard);
    if (micros <= last) micros = last + 1;
    last = micros;
  }
  return RecordKeyOf(micros, ProcessClockId());
}

bool IsRecordKey(std::string_view key) {
  if (key.size() != 13) return false;
  for (const char c : key)
    if (std::string_view(kAlphabet).find(c) == std::string_view::npos) return false;
  return std::string_view(kAlphabet, 16).find(key[0]) != std::string_view::npos;
}

}  // namespace quillbay
