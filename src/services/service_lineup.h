#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "services/living_service.h"
#include "services/service_catalogue.h"

namespace quillbay {

// One service of the column: one of the thirteen, or one of the catalogue's.
struct LineupEntry {
  std::string id;
  std::string name;
  const BookmarkService* classic = nullptr;  // one of the thirteen
  const LivingService* living = nullptr;     // one of the catalogue's
};

// Every service in the order of the service column: the thirteen, then the
// catalogue's; and which of them the blogger has hidden.
class ServiceLineup {
 public:
  explicit ServiceLineup(std::vector<LivingService> living = {});
  ServiceLineup(const ServiceLineup&) = delete;
  ServiceLineup& operator=(const ServiceLineup&) = delete;

  const std::vector<LineupEntry>& All() const { return entries_; }
  const LineupEntry* Find(std::string_view id) const;
  const std::deque<LivingService>& Living() const { return living_; }
  // A service of the catalogue added at the end of the column (a service
  // just taught). The entries of those before it stay where they are.
  const LineupEntry& Add(LivingService service);

  bool IsShown(std::string_view id) const;
  void SetShown(std::string_view id, bool shown);
  // The hidden ids as kept in the settings, including those the catalogue
  // does not have today.
  const std::vector<std::string>& Hidden() const { return hidden_; }
  void SetHidden(std::vector<std::string> ids) { hidden_ = std::move(ids); }
  // The ids of the shown services, in column order.
  std::vector<std::string> ShownIds() const;

 private:
  // A deque: the entries point into it, and an added service moves none.
  std::deque<LivingService> living_;
  std::vector<LineupEntry> entries_;
  std::vector<std::string> hidden_;
};

}  // namespace quillbay
