#include "publishing/network_notices.h"

#include <ctime>

namespace quillbay {

std::string KeyringNotice(const SecretStoreUnavailable& error, std::string_view notKept) {
  const std::string what(notKept);
  if (error.why() == SecretStoreUnavailable::Why::kLocked)
    return "Связка ключей рабочего стола заблокирована, " + what +
           ". Разблокируйте связку ключей и подключите учётную запись снова; страница "
           "«поделиться» работает как прежде";
  if (error.why() == SecretStoreUnavailable::Why::kNoAnswer)
    return "Связка ключей рабочего стола не отвечает, " + what +
           ". Попробуйте ещё раз через минуту; страница «поделиться» работает как прежде";
  return "Нет службы хранения паролей рабочего стола (Secret Service), " + what +
         ". Страница «поделиться» работает как прежде";
}

std::string LocalClockTime(std::chrono::system_clock::time_point when) {
  const std::time_t at = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&at, &local);
  char time[16];
  std::strftime(time, sizeof time, "%H:%M", &local);
  return time;
}

}  // namespace quillbay
