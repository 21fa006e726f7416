#include "common/app_error.h"

namespace quillbay {

std::string ErrorBoxText(const std::string& message) {
  if (message.empty()) return message;
  // Any byte of a multi-byte UTF-8 character is above 0x7F, so a message that
  // ends in a Cyrillic letter gets its full stop too.
  const auto last = static_cast<unsigned char>(message.back());
  if (last > static_cast<unsigned char>('.')) return message + ".";
  return message;
}

}  // namespace quillbay
