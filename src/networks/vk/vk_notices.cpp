#include "networks/vk/vk_notices.h"

#include "networks/vk/vk_post.h"
#include "publishing/network_notices.h"

namespace quillbay {

std::string VkNotice(const VkError& error, std::string_view wall) {
  const std::string reason = error.what();
  switch (error.kind()) {
    case VkErrorKind::kNotSignedIn:
      return "Вы не вошли во ВКонтакте. Войдите на странице «учётные записи»";
    case VkErrorKind::kSignInRefused:
      return "VK ID не принял вход (" + reason + "). Нажмите «войти» ещё раз";
    case VkErrorKind::kSignInAgain:
      return "ВКонтакте больше не принимает вход программы (" + reason +
             "). Войдите снова на странице «учётные записи»";
    case VkErrorKind::kRateLimited:
      if (error.retryAt())
        return "ВКонтакте просит подождать: слишком много запросов. Попробуйте после " +
               LocalClockTime(*error.retryAt());
      return "ВКонтакте просит подождать: слишком много одинаковых действий (" + reason +
             "). Попробуйте позже, через час или больше";
    case VkErrorKind::kCaptcha:
      return "ВКонтакте просит ввести символы с картинки. Введите их и отправьте запись ещё раз";
    case VkErrorKind::kNoRight:
      return "ВКонтакте не даёт публиковать на " + std::string(wall) + ": ВКонтакте ответил «" +
             reason +
             "». Выберите другую стену на странице «учётные записи» или проверьте, что вы "
             "администратор или редактор сообщества";
    case VkErrorKind::kTooLong:
      return "Запись длиннее " + std::to_string(kVkMessageLimit) +
             " знаков. Сократите заголовок или теги";
    case VkErrorKind::kRejected:
      return "ВКонтакте отклонил запись: " + reason;
    case VkErrorKind::kServerFailed:
      return "Сервер ВКонтакте не смог ответить (" + reason + "). Попробуйте позже";
    case VkErrorKind::kNetwork:
      return "Нет связи с ВКонтакте. Проверьте подключение к сети и попробуйте ещё раз: прежде "
             "чем отправить запись снова, программа поищет её на стене";
    case VkErrorKind::kBadAnswer:
      break;
  }
  return "ВКонтакте ответил непонятно. Попробуйте позже";
}

std::string VkNoAppIdNotice() {
  return "Для входа во ВКонтакте нужен номер приложения VK ID, а он не указан. Создайте "
         "приложение в кабинете VK ID (раздел «Мои приложения» на id.vk.com) и впишите его номер "
         "в services.json. До тех пор кнопка ВКонтакте открывает страницу «поделиться»";
}

std::string VkAppIdNote(std::string_view appId, bool usersOwn) {
  return usersOwn
             ? "Вход через ваше приложение VK ID (№ " + std::string(appId) + ") из services.json"
             : "Вход через приложение VK ID программы (№ " + std::string(appId) + ")";
}

}  // namespace quillbay
