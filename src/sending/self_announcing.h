#pragma once
#include <cstdint>

#include "publishing/network.h"
#include "publishing/scheduled_posts.h"

// A new entry of the blog announced by the program itself on a network the
// user turned "объявлять новые записи сами" on for: a post the program keeps
// for the time the delay ends, sent by the window or the headless sender as
// any scheduled post, and cancelled from the journal like one.
namespace quillbay {

// The note the journal shows with its countdown.
inline constexpr const char* kAnnouncementNote = "объявление новой записи";

// Keeps the entry's post for `network` at `now` + `delaySeconds`; late,
// it still goes at the first chance (the user asked for it to go by
// itself). Its id. Throws HistoryError.
std::int64_t ScheduleAnnouncement(ScheduledPosts& scheduled, const Network& network,
                                  const NetworkAccount& account, const PostTexts& texts,
                                  std::int64_t delaySeconds, std::int64_t now);

}  // namespace quillbay
