#include "services/post_round.h"

#include <utility>

namespace quillbay {

bool PostRound::UrlEdited(std::string_view url) {
  if (url == url_) return false;
  url_ = std::string(url);
  marked_.fill(false);
  return true;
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

std::optional<std::size_t> PostRound::NextUnmarked(const PassOver& passOver) const {
  for (std::size_t i = 0; i < marked_.size(); ++i)
    if (!marked_[i] && !passOver[i]) return i;
  return std::nullopt;
}

std::optional<std::size_t> PostRound::OpenNext(const PassOver& passOver) {
  awaited_ = NextUnmarked(passOver);
  return awaited_;
}

bool PostRound::FillDueAfterLoad(std::string_view address) {
  if (!awaited_ || !MatchesService(ServiceCatalogue()[*awaited_], address)) return false;
  awaited_.reset();
  return true;
}

}  // namespace quillbay
