#include "publishing/thread_keys.h"

namespace quillbay {

std::optional<std::vector<std::string>> KeepThreadKeys(PostHistory* history, const Network& network,
                                                       const KeptKey& first, std::size_t count) {
  std::vector<std::string> keys{first.key};
  if (count == 0) return keys;
  std::vector<std::string> kept;
  if (history && first.reused) {
    try {
      kept = history->ThreadKeys(first.key);
    } catch (const HistoryError&) {
      return std::nullopt;  // the keys an earlier try sent under cannot be known
    }
  }
  for (std::string& key : kept)
    if (keys.size() < count && network.IsItsKey(key)) keys.push_back(std::move(key));
  const std::size_t reused = keys.size();
  while (keys.size() < count) keys.push_back(network.NewKey());
  if (history && keys.size() > reused) {
    try {
      history->KeepThreadKeys(first.key, std::vector<std::string>(keys.begin() + 1, keys.end()));
    } catch (const HistoryError&) {
      return std::nullopt;
    }
  }
  return keys;
}

}  // namespace quillbay
