#include "networks/telegram/telegram_notices.h"

#include "publishing/network_notices.h"

namespace quillbay {

namespace {

std::optional<OutcomeState> LatestState(const PostHistory& history, std::string_view url,
                                        std::string_view channel) {
  const auto latest = history.LatestForAddress(url);
  const auto it = latest.find(kTelegramServiceId);
  if (it == latest.end() || it->second.account != channel) return std::nullopt;
  return it->second.state;
}

std::string LookAtIt(std::string_view channel) {
  std::string advice = "Посмотрите канал";
  if (!channel.empty() && channel.front() == '@')
    advice += " (https://t.me/" + std::string(channel.substr(1)) + ")";
  return advice + ", прежде чем отправлять снова";
}

}  // namespace

bool TelegramPostMayBeOut(const PostHistory& history, std::string_view url,
                          std::string_view channel) {
  const auto state = LatestState(history, url, channel);
  return state == OutcomeState::kSending || state == OutcomeState::kUncertain;
}

bool TelegramPostInterrupted(const PostHistory& history, std::string_view url,
                             std::string_view channel) {
  return LatestState(history, url, channel) == OutcomeState::kSending;
}

std::string TelegramMayBeOutNotice(std::string_view channel, bool interrupted) {
  return (interrupted ? "Прошлая отправка этого сообщения прервалась: программа была закрыта или "
                        "остановлена, не дождавшись ответа Telegram, а сообщение могло уже "
                        "появиться в канале. "
                      : "Ответ Telegram потерялся: сообщение могло уже появиться в канале. ") +
         LookAtIt(channel);
}

std::string TelegramLookAtChannel(std::string_view channel) {
  return "Сообщение могло уже появиться в канале. " + LookAtIt(channel);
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
    case Kind::kMayHaveGoneOut:
      return TelegramMayBeOutNotice(channel, false);
    case Kind::kBadAnswer:
      break;
  }
  return "Telegram ответил непонятно. Попробуйте позже";
}

}  // namespace quillbay
