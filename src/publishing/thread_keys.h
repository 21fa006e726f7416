#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "publishing/network.h"
#include "publishing/post_history.h"

// The record keys of a thread's posts, each kept in the history before any
// of them is sent, so that a lost answer in the middle sends no post twice
// and a thread left half-sent goes on from its first missing post.
namespace quillbay {

// The keys of a thread of `count` posts whose first goes under `first` (as
// PlanSending gave it and WriteDownSendingTo wrote it down): the keys an
// earlier try kept, when `first` is one it left, and new keys of the network
// for the rest, written down here. nullopt: the history would not take them,
// and nothing may be sent.
std::optional<std::vector<std::string>> KeepThreadKeys(PostHistory* history, const Network& network,
                                                       const KeptKey& first, std::size_t count);

}  // namespace quillbay
