#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

// A server address the program talks to: https, or plain http for a
// loopback address (127.0.0.0/8, [::1], localhost) only; no path, query,
// user or fragment. Returns it without a closing "/", or nullopt.
std::optional<std::string> CheckedServer(std::string_view typed);

}  // namespace quillbay
