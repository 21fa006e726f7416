#include "services/post_round.h"

#include <algorithm>
#include <utility>

namespace quillbay {

PostRound::PostRound() {
  std::vector<RoundService> thirteen;
  for (const BookmarkService& service : BookmarkServices())
    thirteen.push_back({std::string(service.id), [&service](std::string_view address) {
                          return MatchesService(service, address);
                        }});
  SetServices(std::move(thirteen));
}

void PostRound::SetServices(std::vector<RoundService> services) {
  services_ = std::move(services);
  marked_.assign(services_.size(), false);
  unopenable_.assign(services_.size(), false);
  otherMarks_.clear();
  awaited_.reset();
}

void PostRound::AddService(RoundService service) {
  // A new service under the id of one gone is not filled yet.
  std::erase(otherMarks_, service.id);
  services_.push_back(std::move(service));
  marked_.push_back(false);
  unopenable_.push_back(false);
}

std::optional<std::size_t> PostRound::IndexOf(std::string_view id) const {
  for (std::size_t i = 0; i < services_.size(); ++i)
    if (services_[i].id == id) return i;
  return std::nullopt;
}

bool PostRound::UrlEdited(std::string_view url) {
  if (url == url_) return false;
  url_ = std::string(url);
  marked_.assign(services_.size(), false);
  unopenable_.assign(services_.size(), false);
  otherMarks_.clear();
  edited_.clear();
  pictures_.clear();
  return true;
}

void PostRound::Restore(std::string url, const std::vector<std::string>& markedIds,
                        EditedTexts edited) {
  url_ = std::move(url);
  edited_ = std::move(edited);
  marked_.assign(services_.size(), false);
  unopenable_.assign(services_.size(), false);
  otherMarks_.clear();
  for (const std::string& id : markedIds) {
    if (const auto index = IndexOf(id))
      marked_[*index] = true;
    else if (std::find(otherMarks_.begin(), otherMarks_.end(), id) == otherMarks_.end())
      otherMarks_.push_back(id);
  }
}

const std::string* PostRound::EditedText(std::string_view id) const {
  const auto it = edited_.find(id);
  return it == edited_.end() ? nullptr : &it->second;
}

void PostRound::SetEditedText(std::string_view id, std::string text) {
  edited_.insert_or_assign(std::string(id), std::move(text));
}

void PostRound::ForgetEditedText(std::string_view id) {
  if (const auto it = edited_.find(id); it != edited_.end()) edited_.erase(it);
}

const std::string* PostRound::ChosenPictures(std::string_view id) const {
  const auto it = pictures_.find(id);
  return it == pictures_.end() ? nullptr : &it->second;
}

void PostRound::SetChosenPictures(std::string_view id, std::string kept) {
  pictures_.insert_or_assign(std::string(id), std::move(kept));
}

void PostRound::ForgetChosenPictures(std::string_view id) {
  if (const auto it = pictures_.find(id); it != pictures_.end()) pictures_.erase(it);
}

void PostRound::Mark(std::size_t index) {
  marked_.at(index) = true;
  unopenable_.at(index) = false;
}

std::vector<std::string> PostRound::MarkedIds() const {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < services_.size(); ++i)
    if (marked_[i]) ids.push_back(services_[i].id);
  ids.insert(ids.end(), otherMarks_.begin(), otherMarks_.end());
  return ids;
}

std::optional<std::size_t> PostRound::NextUnmarked(const PassOver& passOver,
                                                   const Order& order) const {
  const auto free = [&](std::size_t i) {
    return i < marked_.size() && !marked_[i] && !unopenable_[i] &&
           !(i < passOver.size() && passOver[i]);
  };
  for (std::size_t k = 0; k < (order.empty() ? marked_.size() : order.size()); ++k)
    if (const std::size_t i = order.empty() ? k : order[k]; free(i)) return i;
  return std::nullopt;
}

std::optional<std::size_t> PostRound::OpenNext(const PassOver& passOver, const Order& order) {
  awaited_ = NextUnmarked(passOver, order);
  return awaited_;
}

bool PostRound::FillDueAfterLoad(std::string_view address) {
  if (!awaited_ || !services_[*awaited_].isPage(address)) return false;
  awaited_.reset();
  return true;
}

}  // namespace quillbay
