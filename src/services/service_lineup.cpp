#include "services/service_lineup.h"

#include <algorithm>
#include <iterator>

namespace quillbay {

ServiceLineup::ServiceLineup(std::vector<LivingService> living)
    : living_(std::make_move_iterator(living.begin()), std::make_move_iterator(living.end())) {
  for (const BookmarkService& service : ServiceCatalogue())
    entries_.push_back(
        {std::string(service.id), std::string(service.displayName), &service, nullptr});
  for (const LivingService& service : living_)
    entries_.push_back({service.id, service.name, nullptr, &service});
}

const LineupEntry& ServiceLineup::Add(LivingService service) {
  const LivingService& added = living_.emplace_back(std::move(service));
  return entries_.emplace_back(LineupEntry{added.id, added.name, nullptr, &added});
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

std::vector<std::string> ServiceLineup::ShownIds() const {
  std::vector<std::string> ids;
  for (const LineupEntry& entry : entries_)
    if (IsShown(entry.id)) ids.push_back(entry.id);
  return ids;
}

}  // namespace quillbay
