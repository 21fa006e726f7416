#include "publishing/network_notices.h"

#include <ctime>
#include <iostream>

#include "common/russian_counts.h"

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

std::string UnexpectedFailureNotice(std::string_view notDone, std::string_view toDo,
                                    const std::exception& error) {
  std::cerr << "publishing: unexpected failure (" << notDone << "): " << error.what() << '\n';
  return std::string(notDone) + " из-за непредвиденной ошибки программы. " + std::string(toDo);
}

std::optional<std::string> EditedTextProblem(std::string_view text, std::string_view where,
                                             std::size_t counted, std::size_t limit, bool bytes) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    return "Текст пуст. Напишите текст или верните прежний кнопкой «как было»";
  if (counted <= limit) return std::nullopt;
  return "Текст длиннее, чем допускает " + std::string(where) + ": " +
         Counted(static_cast<double>(counted), bytes ? kByteWord : kSignWord) + " при пределе " +
         std::to_string(limit) + ". Сократите текст";
}

std::string LocalClockTime(std::chrono::system_clock::time_point when) {
  // The notice names minutes only: a moment within a minute is named by the
  // next one, or trying at the named time meets the wait again.
  const std::time_t at =
      std::chrono::system_clock::to_time_t(std::chrono::ceil<std::chrono::minutes>(when));
  std::tm local{};
  localtime_r(&at, &local);
  char time[16];
  std::strftime(time, sizeof time, "%H:%M", &local);
  return time;
}

}  // namespace quillbay
