#pragma once
#include <chrono>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "publishing/secret_store.h"

// The parts of a network's notices that every network words alike.
namespace quillbay {

// The notice for a keyring that could not be used, in the program's
// language: `notKept` says what was not kept ("учётная запись <сети> не
// сохранена").
std::string KeyringNotice(const SecretStoreUnavailable& error, std::string_view notKept);

// The notice for a failure the program did not foresee (an exception that
// is none of a network's own, its text in English for a developer): "<not
// done> из-за непредвиденной ошибки программы. <to do>". The exception's
// text goes to standard error with `notDone`, never to the user.
std::string UnexpectedFailureNotice(std::string_view notDone, std::string_view toDo,
                                    const std::exception& error);

// What stops a text the user wrote for a network from going, in the
// program's language: nothing when it fits; "Текст пуст. …" when it has
// nothing but blanks; over the limit, "Текст длиннее, чем допускает
// <where>: 312 знаков при пределе 300. Сократите текст" (`bytes`: counted
// in bytes, "3100 байт").
std::optional<std::string> EditedTextProblem(std::string_view text, std::string_view where,
                                             std::size_t counted, std::size_t limit,
                                             bool bytes = false);

// "13:25": the local time of a moment, for "try after"; a moment within a
// minute (13:24:01 to 13:24:59) counts as the next minute.
std::string LocalClockTime(std::chrono::system_clock::time_point when);

}  // namespace quillbay
