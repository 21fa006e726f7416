#include "publishing/sending_record.h"

#include <exception>
#include <iostream>

namespace quillbay {

std::optional<std::int64_t> WriteDownSending(PostHistory& history, const PostTexts& texts,
                                             const ServiceOutcome& sending) {
  try {
    const auto found = history.FindPost(texts);
    const std::int64_t postId = found ? *found : history.AddPost(texts, sending.time);
    history.Record(postId, sending);
    return postId;
  } catch (const std::exception& e) {
    std::cerr << (history.OnDisk() ? history.Path() : "the history in memory") << ": " << e.what()
              << '\n';
    return std::nullopt;
  }
}

}  // namespace quillbay
