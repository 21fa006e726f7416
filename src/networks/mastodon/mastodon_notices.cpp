#include "networks/mastodon/mastodon_notices.h"

#include "networks/mastodon/mastodon_account.h"
#include "publishing/network_notices.h"

namespace quillbay {

IdempotentPostKey MastodonKeyForPost(const PostHistory& history, std::string_view url,
                                     std::string_view account, std::int64_t now) {
  const auto latest = history.LatestForAddress(url);
  const auto it = latest.find(kMastodonServiceId);
  if (it != latest.end() && it->second.state == OutcomeState::kSending &&
      it->second.account == account && IsOAuthValue(it->second.recordKey)) {
    // A time ahead of `now` (a clock set back) cannot say the key is young.
    const std::int64_t age = now - it->second.time;
    const bool stale = age > kMastodonKeyKeptSeconds || age < 0;
    return {it->second.recordKey, true, stale, it->second.time};
  }
  return {NewIdempotencyKey(), false};
}

bool MastodonPostMayBeMade(const MastodonError& error) {
  using Kind = MastodonError::Kind;
  return error.kind() == Kind::kNetwork || error.kind() == Kind::kServerFailed ||
         error.kind() == Kind::kBadAnswer;
}

std::string MastodonNotice(const MastodonError& error) {
  using Kind = MastodonError::Kind;
  const std::string reason = error.what();
  switch (error.kind()) {
    case Kind::kBadServer:
      return "Адрес сервера Mastodon не подходит. Укажите имя сервера, например mastodon.social";
    case Kind::kNotConnected:
      return "Учётная запись Mastodon не подключена. Подключите её в окне «учётные записи»";
    case Kind::kSignInRefused:
      return "Вход в Mastodon не состоялся (" + reason +
             "). Попробуйте войти ещё раз в окне «учётные записи»";
    case Kind::kSignInNeeded:
      return "Mastodon больше не принимает вход программы: возможно, доступ отозван. Войдите "
             "заново в окне «учётные записи»";
    case Kind::kTooLong:
      return "Текст длиннее, чем допускает сервер Mastodon. Сократите заголовок";
    case Kind::kRejected:
      return "Mastodon отклонил пост: " + reason + ". Исправьте текст и попробуйте ещё раз";
    case Kind::kRateLimited:
      if (!error.retryAt())
        return "Mastodon просит подождать: слишком много запросов. Попробуйте позже";
      return "Mastodon просит подождать: слишком много запросов. Попробуйте после " +
             LocalClockTime(*error.retryAt());
    case Kind::kServerFailed:
      return "Сервер Mastodon не смог принять пост (" + reason +
             "). Попробуйте позже: второй раз пост не появится";
    case Kind::kNetwork:
      return "Нет связи с сервером Mastodon. Проверьте подключение к сети и попробуйте ещё раз: "
             "второй раз пост не появится";
    case Kind::kBadAnswer:
      break;
  }
  return "Сервер Mastodon ответил непонятно. Попробуйте позже: второй раз пост не появится";
}

std::string MastodonSignInNotice(const MastodonError& error, MastodonSignInStep step) {
  using Kind = MastodonError::Kind;
  const std::string failed =
      step == MastodonSignInStep::kRegistering
          ? "Вход в Mastodon не состоялся: программа не смогла зарегистрироваться на сервере"
          : "Вход в Mastodon не завершён: программа не получила доступа к учётной записи";
  const auto again = [](const std::string& when) {
    return "Нажмите «войти»" + when + ", чтобы попробовать ещё раз: это безопасно";
  };
  const std::string reason = error.what();
  switch (error.kind()) {
    case Kind::kNetwork:
      return failed + ", потому что нет связи с сервером. Проверьте подключение к сети. " +
             again("");
    case Kind::kServerFailed:
      return failed + ": сервер не смог ответить (" + reason + "). " + again(" чуть позже");
    case Kind::kBadAnswer:
      return failed + ": сервер ответил непонятно. " + again(" чуть позже");
    case Kind::kRateLimited:
      return failed + ": сервер просит подождать, слишком много запросов. " +
             again(error.retryAt() ? " после " + LocalClockTime(*error.retryAt()) : " позже");
    case Kind::kRejected:
    case Kind::kSignInNeeded:
    case Kind::kSignInRefused:
      return failed + ": сервер отказал (ответ сервера: " + reason + "). " + again("");
    case Kind::kBadServer:
    case Kind::kNotConnected:
    case Kind::kTooLong:
      break;
  }
  return MastodonNotice(error);
}

std::string MastodonSignOutNotice(std::string_view name, const MastodonRevocation& revocation) {
  using Revoked = MastodonRevocation::Kind;
  const std::string done = "Выход выполнен: " + std::string(name) + ". ";
  const std::string byHand =
      ". Отзовите его сами в настройках Mastodon («Настройки» → «Авторизованные приложения»)";
  switch (revocation.kind) {
    case Revoked::kRevoked:
      return done + "Доступ программы отозван на сервере и удалён с этого компьютера";
    case Revoked::kNoToken:
      break;
    case Revoked::kUnreachable:
      return done +
             "Доступ удалён с этого компьютера, но на сервере он не отозван: сервер недоступен" +
             byHand;
    case Revoked::kNotRevoked:
      return done + "Доступ удалён с этого компьютера, но на сервере он не отозван (" +
             revocation.reason + ")" + byHand;
  }
  return done + "Доступ удалён с этого компьютера";
}

bool MastodonLookUpNeedsSignIn(const MastodonError& error) {
  return error.kind() == MastodonError::Kind::kSignInNeeded ||
         error.kind() == MastodonError::Kind::kNotConnected;
}

std::string MastodonLookUpNotice(const MastodonError& error) {
  using Kind = MastodonError::Kind;
  const std::string head = "Пост уже отправлялся в Mastodon, и сервер мог его сделать. ";
  if (MastodonLookUpNeedsSignIn(error))
    return head +
           "Чтобы найти его среди постов учётной записи, войдите заново в окне «учётные "
           "записи»: ничего не отправлено";
  if (error.kind() == Kind::kNetwork)
    return head +
           "Нет связи с сервером, и проверить это нельзя: ничего не отправлено. Проверьте "
           "подключение к сети и попробуйте ещё раз";
  // The server's own words where it gave some; a reader's English is not
  // for the user.
  std::string why;
  switch (error.kind()) {
    case Kind::kServerFailed:
      why = "сервер не смог ответить, " + std::string(error.what());
      break;
    case Kind::kBadAnswer:
      why = "сервер ответил непонятно";
      break;
    case Kind::kRateLimited:
      why = "сервер просит подождать, слишком много запросов";
      break;
    default:
      why = "ответ сервера: " + std::string(error.what());
      break;
  }
  const std::string when = error.kind() == Kind::kRateLimited && error.retryAt()
                               ? "Попробуйте после " + LocalClockTime(*error.retryAt())
                               : "Попробуйте позже";
  return head + "Проверить это не удалось (" + why + "): ничего не отправлено. " + when;
}

}  // namespace quillbay
