#include "publishing/telegram_notices.h"

#include "publishing/network_notices.h"

namespace quillbay {

bool TelegramPostMayBeOut(const PostHistory& history, std::string_view url,
                          std::string_view channel) {
  const auto latest = history.LatestForAddress(url);
  const auto it = latest.find(kTelegramServiceId);
  return it != latest.end() && it->second.account == channel &&
         (it->second.state == OutcomeState::kSending ||
          it->second.state == OutcomeState::kUncertain);
}

std::string TelegramNotice(const TelegramError& error, std::string_view channel) {
  using Kind = TelegramError::Kind;
  const std::string reason = error.what();
  switch (error.kind()) {
    case Kind::kWrongToken:
      return "Telegram не принял ключ бота. Скопируйте ключ заново из сообщения BotFather";
    case Kind::kBadChannel:
      return "Канал Telegram указывается как @имя или числовой номер канала";
    case Kind::kChatNotFound:
      return "Telegram не нашёл канал " + std::string(channel) + " (" + reason +
             "). Проверьте имя канала; в закрытый канал бота нужно сначала добавить";
    case Kind::kNotAdmin:
      return "Бот не может публиковать в канале " + std::string(channel) + ": Telegram ответил «" +
             reason + "». Сделайте бота администратором канала с правом публиковать сообщения";
    case Kind::kCheckRefused:
      return "Telegram не дал проверить права бота в канале " + std::string(channel) +
             ": Telegram ответил «" + reason +
             "». Ничего не отправлено. Сделайте бота администратором канала с правом "
             "публиковать сообщения и нажмите «подключить» ещё раз";
    case Kind::kNotConnected:
      return "Канал Telegram не подключён. Подключите его в окне «учётные записи»";
    case Kind::kTooLong:
      return "Сообщение длиннее 4096 знаков, которые допускает Telegram. Сократите заголовок";
    case Kind::kRejected:
      return "Telegram отклонил сообщение: " + reason;
    case Kind::kRateLimited:
      if (!error.retryAt())
        return "Telegram просит подождать: слишком много сообщений. Попробуйте позже";
      return "Telegram просит подождать: слишком много сообщений. Попробуйте после " +
             LocalClockTime(*error.retryAt());
    case Kind::kServerFailed:
      return "Сервер Telegram не смог ответить (" + reason + "). Попробуйте позже";
    case Kind::kNetwork:
      return "Нет связи с Telegram. Проверьте подключение к сети и попробуйте ещё раз";
    case Kind::kMayHaveGoneOut: {
      std::string notice =
          "Ответ Telegram потерялся: сообщение могло уже появиться в канале. Посмотрите канал";
      if (!channel.empty() && channel.front() == '@')
        notice += " (https://t.me/" + std::string(channel.substr(1)) + ")";
      return notice + ", прежде чем отправлять снова";
    }
    case Kind::kBadAnswer:
      break;
  }
  return "Telegram ответил непонятно. Попробуйте позже";
}

}  // namespace quillbay
