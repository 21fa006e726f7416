#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillbay {

// A record key of the TID form: 13 characters of the sortable base-32
// alphabet "234567abcdefghijklmnopqrstuvwxyz" holding 64 bits: a zero bit,
// the microseconds since 1970 (53 bits) and a clock id (10 bits). Keys made
// in one process strictly increase, even within one microsecond or when the
// system clock steps back.
std::string NewRecordKey(
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The key for given parts (the microseconds are cut to 53 bits, the clock
// id to 10).
std::string RecordKeyOf(std::uint64_t microseconds, std::uint32_t clockId);

// 13 characters of the alphabet, the first within "234567abcdefghij" (the
// top bit zero).
bool IsRecordKey(std::string_view key);

}  // namespace quillbay
