#include "sending/self_announcing.h"

namespace quillbay {

std::int64_t ScheduleAnnouncement(ScheduledPosts& scheduled, const Network& network,
                                  const NetworkAccount& account, const PostTexts& texts,
                                  std::int64_t delaySeconds, std::int64_t now) {
  const std::int64_t id = scheduled.Schedule(network, account, texts, {}, now + delaySeconds,
                                             LateSending::kSendAnyway, now);
  scheduled.SetNote(id, kAnnouncementNote);
  return id;
}

}  // namespace quillbay
