#include "networks/bluesky/bluesky_notices.h"

#include "networks/bluesky/record_key.h"
#include "publishing/network_notices.h"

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

std::string BlueskyConnectNotice(const BlueskyError& error) {
  if (error.kind() == BlueskyError::Kind::kWrongPassword)
    return "Bluesky не принял имя или пароль приложения. Проверьте имя и пароль приложения в "
           "полях выше (пароль приложения, а не основной пароль) и нажмите «подключить» ещё раз";
  return BlueskyNotice(error);
}

std::string BlueskySendingNotice(bool resumed) {
  if (!resumed) return "Публикую в Bluesky…";
  return "Прошлая отправка этого поста прервалась: программа была закрыта или остановлена, не "
         "дождавшись ответа сервера. Ищу пост в Bluesky, прежде чем отправлять снова…";
}

std::string BlueskyPublishedNotice(std::string_view link, bool found, bool resumed,
                                   bool thumbnail) {
  std::string notice = "Опубликовано";
  if (found && resumed)
    notice += " (прошлая отправка прервалась до ответа сервера, пост найден в Bluesky)";
  else if (found)
    notice += " (ответ сервера потерялся, пост найден в Bluesky)";
  else if (thumbnail)
    notice += " (карточка с картинкой)";
  return notice + ": " + std::string(link);
}

std::string KeyringNotice(const SecretStoreUnavailable& error) {
  return KeyringNotice(error, "учётная запись Bluesky не сохранена");
}

}  // namespace quillbay
