#pragma once
#include <cstdint>
#include <optional>

#include "publishing/post_history.h"

// What every network does with the history just before a post goes out.
namespace quillbay {

// The post with these texts (found, or added) and its "sending" outcome
// with the key it goes under, written down; its id. nullopt when the
// history would not take them (a full disk, a file locked by another
// program, a history opened read-only): the database's reason went to
// standard error, and the post must not be sent, since a lost answer could
// then never be known for what it was.
std::optional<std::int64_t> WriteDownSending(PostHistory& history, const PostTexts& texts,
                                             const ServiceOutcome& sending);

// Whether what a network sent outlives the run.
inline bool HistoryKept(const PostHistory* history) { return history && history->OnDisk(); }

// A preview's sentence for a run without a history file, where only this
// run's memory keeps a key or a lost answer.
inline constexpr const char* kNoHistoryNotice =
    "История публикаций не ведётся: после перезапуска программа не узнает, что уже отправлено.";

// The preview's notice for a post refused so.
inline constexpr const char* kHistoryNotWrittenNotice =
    "История не записывается: пост не отправлен, чтобы не отправить его дважды.";

}  // namespace quillbay
