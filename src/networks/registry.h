#pragma once
#include <span>
#include <string_view>

#include "publishing/network.h"

namespace quillbay {

// Every network the program posts to through an API, in the order of the
// services' column.
std::span<const Network* const> Networks();

// The network of a catalogue id; nullptr for a service without an API.
const Network* NetworkOf(std::string_view id);

}  // namespace quillbay
