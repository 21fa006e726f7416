// What the window says of each of ВКонтакте's failures: it names ВКонтакте
// (or VK ID), gives VK's own words where VK gave them, and says what to do.
#include "networks/vk/vk_notices.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

using Kind = VkErrorKind;

// Each row pins a whole notice, so rewording one in VkNotice means changing it here too. The
// error's own text is quoted for some kinds only: kServerFailed shows «HTTP 502» in brackets,
// while kCaptcha, kNetwork and kBadAnswer leave theirs out.
TEST(VkNotices, SayWhatHappenedAndWhatToDo) {
  // Where a third argument is given, it is a number that none of these notices shows: 214 goes in
  // with kNoRight, yet only the words of the denial come out.
  const struct {
    VkError error;
    const char* notice;
  } cases[] = {
      {VkError(Kind::kNotSignedIn, "no ВКонтакте tokens are kept"),
       "Вы не вошли во ВКонтакте. Войдите на странице «учётные записи»"},
      {VkError(Kind::kSignInRefused, "invalid_grant: code is invalid or expired"),
       "VK ID не принял вход (invalid_grant: code is invalid or expired). Нажмите «войти» ещё раз"},
      {VkError(Kind::kSignInAgain, "User authorization failed: invalid access_token (4).", 5),
       "ВКонтакте больше не принимает вход программы (User authorization failed: invalid "
       "access_token (4).). Войдите снова на странице «учётные записи»"},
      {VkError(Kind::kRateLimited, "Flood control", 9),
       "ВКонтакте просит подождать: слишком много одинаковых действий (Flood control). "
       "Попробуйте позже, через час или больше"},
      {VkError(Kind::kCaptcha, "Captcha needed", 14),
       "ВКонтакте просит ввести символы с картинки. Введите их и отправьте запись ещё раз"},
      {VkError(Kind::kNoRight, "Access to adding post denied", 214),
       "ВКонтакте не даёт публиковать на стене «Блог»: ВКонтакте ответил «Access to adding post "
       "denied». Выберите другую стену на странице «учётные записи» или проверьте, что вы "
       "администратор или редактор сообщества"},
      {VkError(Kind::kTooLong, "the post has 16400 characters of 16384"),
       "Запись длиннее 16384 знаков. Сократите заголовок или теги"},
      {VkError(Kind::kRejected, "One of the parameters specified was missing or invalid", 100),
       "ВКонтакте отклонил запись: One of the parameters specified was missing or invalid"},
      {VkError(Kind::kServerFailed, "HTTP 502"),
       "Сервер ВКонтакте не смог ответить (HTTP 502). Попробуйте позже"},
      {VkError(Kind::kNetwork, "Timeout was reached"),
       "Нет связи с ВКонтакте. Проверьте подключение к сети и попробуйте ещё раз: прежде чем "
       "отправить запись снова, программа поищет её на стене"},
      {VkError(Kind::kBadAnswer, "the wall.post answer is not usable"),
       "ВКонтакте ответил непонятно. Попробуйте позже"},
  };
  // All rows get the same wall, but only the kNoRight notice names it. It is passed already
  // declined, since the notice puts it straight after «на». The error's text is printed on a
  // mismatch to tell which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(VkNotice(c.error, "стене «Блог»"), c.notice) << c.error.what();

  // Same kind as the "Flood control" row, but with another number and a time to retry at, one
  // second ahead. The notice then gives that time instead of advising an hour or more.
  const VkError tooFast(Kind::kRateLimited, "Too many requests per second", 6,
                        std::chrono::system_clock::now() + std::chrono::seconds(1));
  // rfind with position 0 can match only at the start, so 0 means "begins with" and a mismatch
  // gives npos. The time that follows depends on the clock and is left uncompared.
  EXPECT_EQ(VkNotice(tooFast, "своей стене")
                .rfind("ВКонтакте просит подождать: слишком много запросов. Попробуйте после ", 0),
            0u);
}

TEST(VkNotices, SayWhichAppSignsInAndWhereOneIsMade) {
  // The flag picks the wording: false speaks of the program's own app, true of the user's app from
  // services.json.
  EXPECT_EQ(VkAppIdNote("51234567", false), "Вход через приложение VK ID программы (№ 51234567)");
  EXPECT_EQ(VkAppIdNote("777", true), "Вход через ваше приложение VK ID (№ 777) из services.json");
  const std::string missing = VkNoAppIdNotice();
  // Only the two quoted names are required, so the rest of this notice can be reworded freely.
  EXPECT_NE(missing.find("«Мои приложения»"), std::string::npos);
  EXPECT_NE(missing.find("страницу «поделиться»"), std::string::npos);
}

}  // namespace
}  // namespace quillbay
