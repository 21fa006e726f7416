#pragma once
#include <string>
#include <string_view>

#include "networks/telegram/telegram_channel.h"
#include "publishing/post_history.h"

// What the window needs to decide and say around a Telegram post.
namespace quillbay {

// True when the latest post of the address to the channel went out without
// an answer ("sending" left by an ended program, or "uncertain"): Telegram
// has no idempotency key, so nothing is sent again before the user has
// looked at the channel and said so.
bool TelegramPostMayBeOut(const PostHistory& history, std::string_view url,
                          std::string_view channel);

// True when that post was left "sending": the program was closed or stopped
// before Telegram's answer came, which is not an answer lost on the way.
bool TelegramPostInterrupted(const PostHistory& history, std::string_view url,
                             std::string_view channel);

// The notice for a message that may be in the channel: its answer was lost
// or, `interrupted`, the program ended before it came.
std::string TelegramMayBeOutNotice(std::string_view channel, bool interrupted);
// "Сообщение могло уже появиться в канале. Посмотрите канал (…), прежде чем
// отправлять снова": for a send that ended without its outcome known.
std::string TelegramLookAtChannel(std::string_view channel);

// The notice for a failed post or connection; `channel` as CheckedChannel
// gives it, for the address of a public channel to look at.
std::string TelegramNotice(const TelegramError& error, std::string_view channel);

}  // namespace quillbay
