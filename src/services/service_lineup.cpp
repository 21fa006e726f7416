#include "services/service_lineup.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quillbay {
namespace {

// The kept order with every id once and every service of the catalogue in
// it: the new ones at the end.
std::vector<std::string> CompleteOrder(const std::vector<std::string>& kept,
                                       const std::vector<std::string>& catalogue) {
  std::vector<std::string> order;
  const auto named = [&order](const std::string& id) {
    return std::find(order.begin(), order.end(), id) != order.end();
  };
  for (const std::string& id : kept)
    if (!named(id)) order.push_back(id);
  if (order.empty()) return catalogue;
  for (const std::string& id : catalogue)
    if (!named(id)) order.push_back(id);
  return order;
}

}  // namespace

std::vector<std::size_t> ArrangeColumn(const std::vector<std::string>& kept,
                                       const std::vector<std::string>& catalogue) {
  std::vector<std::size_t> places;
  for (const std::string& id : CompleteOrder(kept, catalogue)) {
    const auto found = std::find(catalogue.begin(), catalogue.end(), id);
    if (found != catalogue.end())
      places.push_back(static_cast<std::size_t>(found - catalogue.begin()));
  }
  return places;
}

std::optional<std::vector<std::string>> MoveInColumn(const std::vector<std::string>& kept,
                                                     const std::vector<std::string>& catalogue,
                                                     std::string_view id, int step) {
  if (step != -1 && step != 1) return std::nullopt;
  std::vector<std::string> order = CompleteOrder(kept, catalogue);
  const auto known = [&catalogue](const std::string& each) {
    return std::find(catalogue.begin(), catalogue.end(), each) != catalogue.end();
  };
  const auto at = std::find(order.begin(), order.end(), id);
  if (at == order.end() || !known(*at)) return std::nullopt;
  // The neighbour is the next service the catalogue has; ids between them
  // that it does not have stay where they are.
  auto other = at;
  do {
    if (step < 0 && other == order.begin()) return std::nullopt;
    other += step;
    if (other == order.end()) return std::nullopt;
  } while (!known(*other));
  std::iter_swap(at, other);
  return order;
}

ServiceLineup::ServiceLineup(std::vector<CatalogueService> catalogued)
    : catalogueServices_(std::make_move_iterator(catalogued.begin()),
                         std::make_move_iterator(catalogued.end())) {
  for (const BookmarkService& service : BookmarkServices())
    entries_.push_back(
        {std::string(service.id), std::string(service.displayName), &service, nullptr});
  for (const CatalogueService& service : catalogueServices_)
    entries_.push_back({service.id, service.name, nullptr, &service});
  SetOrder({});
}

const LineupEntry& ServiceLineup::Add(CatalogueService service) {
  const CatalogueService& added = catalogueServices_.emplace_back(std::move(service));
  const LineupEntry& entry =
      entries_.emplace_back(LineupEntry{added.id, added.name, nullptr, &added});
  // A service just added comes at the end, even where an old order still
  // names its id.
  std::vector<std::string> order = order_;
  if (!order.empty()) {
    std::erase(order, entry.id);
    order.push_back(entry.id);
  }
  SetOrder(std::move(order));
  return entry;
}

const LineupEntry* ServiceLineup::Find(std::string_view id) const {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const LineupEntry& entry) { return entry.id == id; });
  return found == entries_.end() ? nullptr : &*found;
}

bool ServiceLineup::IsShown(std::string_view id) const {
  return std::find(hidden_.begin(), hidden_.end(), id) == hidden_.end();
}

void ServiceLineup::SetShown(std::string_view id, bool shown) {
  const auto found = std::find(hidden_.begin(), hidden_.end(), id);
  if (shown && found != hidden_.end()) hidden_.erase(found);
  if (!shown && found == hidden_.end()) hidden_.emplace_back(id);
}

std::vector<std::string> ServiceLineup::Ids() const {
  std::vector<std::string> ids;
  for (const LineupEntry& entry : entries_) ids.push_back(entry.id);
  return ids;
}

void ServiceLineup::SetOrder(std::vector<std::string> ids) {
  order_ = std::move(ids);
  column_ = ArrangeColumn(order_, Ids());
}

bool ServiceLineup::Move(std::string_view id, int step) {
  auto moved = MoveInColumn(order_, Ids(), id, step);
  if (!moved) return false;
  SetOrder(std::move(*moved));
  return true;
}

std::vector<std::string> ServiceLineup::ShownIds() const {
  std::vector<std::string> ids;
  for (const std::size_t place : column_)
    if (IsShown(entries_[place].id)) ids.push_back(entries_[place].id);
  return ids;
}

}  // namespace quillbay
