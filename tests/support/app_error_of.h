#pragma once
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "common/app_error.h"

namespace quillbay::test {

// The message of the AppError that `action` throws; nullopt when it throws
// nothing. Any other exception fails the test.
inline std::optional<std::string> AppErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const AppError& error) {
    return std::string(error.what());
  } catch (const std::exception& other) {
    ADD_FAILURE() << "not an AppError: " << other.what();
    return "(other exception)";
  }
  return std::nullopt;
}

}  // namespace quillbay::test
