#include "services/post_round.h"

#include <utility>

namespace quillbay {

void PostRound::UrlEdited(std::string_view url) {
  if (url == url_) return;
  url_ = std::string(url);
  marked_.fill(false);
}

void PostRound::Restore(std::string url, const std::vector<std::string>& markedIds) {
  url_ = std::move(url);
  marked_.fill(false);
  const auto& catalogue = ServiceCatalogue();
  for (const std::string& id : markedIds)
    for (std::size_t i = 0; i < catalogue.size(); ++i)
      if (catalogue[i].id == id) marked_[i] = true;
}

void PostRound::Mark(std::size_t index) { marked_.at(index) = true; }

std::vector<std::string> PostRound::MarkedIds() const {
  std::vector<std::string> ids;
  const auto& catalogue = ServiceCatalogue();
  for (std::size_t i = 0; i < catalogue.size(); ++i)
    if (marked_[i]) ids.emplace_back(catalogue[i].id);
  return ids;
}

std::optional<std::size_t> PostRound::NextUnmarked() const {
  for (std::size_t i = 0; i < marked_.size(); ++i)
    if (!marked_[i]) return i;
  return std::nullopt;
}

std::optional<std::size_t> PostRound::OpenNext() {
  awaited_ = NextUnmarked();
  return awaited_;
}

bool PostRound::FillDueAfterLoad(std::string_view address) {
  if (!awaited_ || !MatchesService(ServiceCatalogue()[*awaited_], address)) return false;
  awaited_.reset();
  return true;
}

}  // namespace quillbay
