#include "publishing/bluesky_notices.h"

#include <ctime>

#include "publishing/record_key.h"

namespace quillbay {

PostKey KeyForPost(const PostHistory& history, std::string_view url, std::string_view service) {
  const auto latest = history.LatestForAddress(url);
  const auto it = latest.find(std::string(service));
  if (it != latest.end() && it->second.state == OutcomeState::kSending &&
      IsRecordKey(it->second.recordKey))
    return {it->second.recordKey, true};
  return {NewRecordKey(), false};
}

std::string BlueskyNotice(const BlueskyError& error) {
  using Kind = BlueskyError::Kind;
  const std::string reason = error.what();
  switch (error.kind()) {
    case Kind::kWrongPassword:
      return "Bluesky не принял имя или пароль приложения. Проверьте их в окне «учётные записи»";
    case Kind::kPasswordRevoked:
      return "Bluesky больше не принимает сохранённый пароль приложения: возможно, он отозван. "
             "Подключите учётную запись заново в окне «учётные записи»";
    case Kind::kNotConnected:
      return "Учётная запись Bluesky не подключена. Подключите её в окне «учётные записи»";
    case Kind::kSessionEnded:
      return "Сеанс Bluesky закончился. Подключите учётную запись заново в окне «учётные записи»";
    case Kind::kTooLong:
      return "Текст длиннее, чем допускает Bluesky (300 знаков). Сократите заголовок";
    case Kind::kRateLimited: {
      if (!error.retryAt())
        return "Bluesky просит подождать: слишком много запросов. Попробуйте позже";
      return "Bluesky просит подождать: слишком много запросов. Попробуйте после " +
             LocalClockTime(*error.retryAt());
    }
    case Kind::kServerFailed:
      return "Сервер Bluesky не смог принять пост (" + reason + "). Попробуйте позже";
    case Kind::kNetwork:
      return "Нет связи с сервером Bluesky. Проверьте подключение к сети и попробуйте ещё раз";
    case Kind::kBadAnswer:
      return "Сервер Bluesky ответил непонятно. Попробуйте позже";
    case Kind::kRejected:
      break;
  }
  return "Bluesky отклонил запрос: " + reason;
}

std::string KeyringNotice(const SecretStoreUnavailable& error) {
  return KeyringNotice(error, "учётная запись Bluesky не сохранена");
}

std::string KeyringNotice(const SecretStoreUnavailable& error, std::string_view notKept) {
  const std::string what(notKept);
  if (error.why() == SecretStoreUnavailable::Why::kLocked)
    return "Связка ключей рабочего стола заблокирована, " + what +
           ". Разблокируйте связку ключей и подключите учётную запись снова; страница "
           "«поделиться» работает как прежде";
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
