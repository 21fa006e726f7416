// A failure the program did not foresee reaches the user as a Russian
// notice of what was not done and what to do; its English text goes to
// standard error only.
#include <gtest/gtest.h>

#include "publishing/network_notices.h"
#include "publishing/publishing_worker.h"
#include "support/failing_secret_store.h"
#include "support/task_queue.h"

namespace quillbay {
namespace {

TEST(UnexpectedFailure,
     ForgettingASecretThatFailsSaysSoInRussianAndLeavesTheDetailToStandardError) {
  test::TaskQueue gui;
  test::FailingSecretStore secrets;
  std::optional<std::string> told;
  auto alive = std::make_shared<bool>(true);
  testing::internal::CaptureStderr();
  {
    PublishingWorker worker(gui.Poster());
    ForgetSecret(
        worker, alive, [&secrets] { secrets.Remove("bluesky", "anna.test https://pds.example"); },
        "Пароль приложения Bluesky", "пароль остался в ней",
        [&told](const std::string& notice) { told = notice; });
    ASSERT_TRUE(gui.RunUntil([&] { return told.has_value(); }));
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(secrets.Calls(), 1) << "the keyring was asked";
  EXPECT_EQ(*told,
            "Пароль приложения Bluesky не удалён из связки ключей из-за непредвиденной ошибки "
            "программы. Удалите его в программе связки ключей рабочего стола (например, «Пароли и "
            "ключи»).");
  EXPECT_NE(errors.find("boom"), std::string::npos) << errors;
}

TEST(UnexpectedFailure, TheNoticeSaysWhatWasNotDoneAndTheDetailGoesToStandardErrorOnly) {
  testing::internal::CaptureStderr();
  const std::string notice =
      UnexpectedFailureNotice("Канал Telegram не подключён", "Попробуйте подключить его ещё раз.",
                              std::runtime_error("boom"));
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(notice,
            "Канал Telegram не подключён из-за непредвиденной ошибки программы. Попробуйте "
            "подключить его ещё раз.");
  EXPECT_NE(errors.find("boom"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Канал Telegram не подключён"), std::string::npos) << errors;
}

}  // namespace
}  // namespace quillbay
