#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "publishing/secret_store.h"

// The parts of a network's notices that every network words alike.
namespace quillbay {

// The notice for a keyring that could not be used, in the program's
// language: `notKept` says what was not kept ("учётная запись Mastodon не
// сохранена").
std::string KeyringNotice(const SecretStoreUnavailable& error, std::string_view notKept);

// "13:25": the local time of a moment, for "try after"; a moment within a
// minute (13:24:01 to 13:24:59) counts as the next minute.
std::string LocalClockTime(std::chrono::system_clock::time_point when);

}  // namespace quillbay
