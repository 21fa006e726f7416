// The rows' counts read as Russian: the verb and the word agree with the
// number left, and the bytes with theirs.
#include <gtest/gtest.h>

#include "networks/bluesky/bluesky_post.h"
#include "networks/bluesky/bluesky_row_ui.h"
#include "networks/telegram/telegram_post.h"
#include "networks/telegram/telegram_row_ui.h"

namespace quillbay::test {
namespace {

TEST(PreviewCountTexts, TheBlueskyCountAgreesWithItsNumbers) {
  struct Case {
    std::size_t graphemes;
    std::size_t bytes;
    const char* count;
  };
  const Case cases[] = {
      {168, 244, "Осталось 132 знака из 300; 244 байта из 3000."},
      {299, 1, "Остался 1 знак из 300; 1 байт из 3000."},
      {279, 21, "Остался 21 знак из 300; 21 байт из 3000."},
      {295, 5, "Осталось 5 знаков из 300; 5 байт из 3000."},
      {289, 2011, "Осталось 11 знаков из 300; 2011 байт из 3000."},
      {300, 3000, "Осталось 0 знаков из 300; 3000 байт из 3000."},
      {305, 402, "Лишних знаков: 5 (можно 300); 402 байта из 3000."},
  };
  for (const Case& c : cases) {
    BlueskyPost post;
    post.graphemes = c.graphemes;
    post.bytes = c.bytes;
    EXPECT_EQ(CountText(post), c.count);
  }
}

TEST(PreviewCountTexts, TheTelegramCountAgreesWithItsNumber) {
  const std::string how = " (Telegram считает текст без разметки, в единицах UTF-16).";
  struct Case {
    std::size_t length;
    std::string count;
  };
  const Case cases[] = {
      {4095, "Остался 1 знак из 4096" + how},     {4094, "Осталось 2 знака из 4096" + how},
      {4075, "Остался 21 знак из 4096" + how},    {3964, "Осталось 132 знака из 4096" + how},
      {4084, "Осталось 12 знаков из 4096" + how}, {4100, "Лишних знаков: 4, можно 4096" + how},
  };
  for (const Case& c : cases) {
    TelegramPost post;
    post.length = c.length;
    EXPECT_EQ(TelegramCountText(post), c.count);
  }
}

}  // namespace
}  // namespace quillbay::test
