#pragma once
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/bookmark_services.h"
#include "services/catalogue_service.h"

namespace quillbay {

// One service of the column: one of the thirteen, or one of the catalogue's.
struct LineupEntry {
  std::string id;
  std::string name;
  const BookmarkService* bookmark = nullptr;        // one of the thirteen
  const CatalogueService* fromCatalogue = nullptr;  // one of the catalogue's, shipped or the user's
};

// The blogger's order of the column is kept as service ids, top to bottom.
// Ids of services the catalogue does not have today stay in it (the user's
// file may bring them back); an id named twice counts where it comes first;
// services it does not name (new ones) come after those it names, in
// catalogue order; an empty order is the catalogue's own.

// The places in `catalogue` of all its services, in the column's order.
std::vector<std::size_t> ArrangeColumn(const std::vector<std::string>& kept,
                                       const std::vector<std::string>& catalogue);

// The order after `id` has changed places with the service of the catalogue
// next to it above (`step` -1) or below (+1); nullopt when there is none, or
// the catalogue has no `id`. It names every service of the catalogue once;
// the unknown ids keep their places.
std::optional<std::vector<std::string>> MoveInColumn(const std::vector<std::string>& kept,
                                                     const std::vector<std::string>& catalogue,
                                                     std::string_view id, int step);

// Every service of the column: the thirteen, then the catalogue's, each at a
// place of its own that never changes (the ticks and the fill count by it);
// the order the column shows them in; and which of them the blogger has
// hidden.
class ServiceLineup {
 public:
  explicit ServiceLineup(std::vector<CatalogueService> catalogued = {});
  ServiceLineup(const ServiceLineup&) = delete;
  ServiceLineup& operator=(const ServiceLineup&) = delete;

  // In catalogue order, by place.
  const std::vector<LineupEntry>& All() const { return entries_; }
  const LineupEntry* Find(std::string_view id) const;
  const std::deque<CatalogueService>& CatalogueServices() const { return catalogueServices_; }
  // A service of the catalogue added at the end of the column (a service
  // just taught). The entries of those before it stay where they are.
  const LineupEntry& Add(CatalogueService service);

  bool IsShown(std::string_view id) const;
  void SetShown(std::string_view id, bool shown);
  // The hidden ids as kept in the settings, including those the catalogue
  // does not have today.
  const std::vector<std::string>& Hidden() const { return hidden_; }
  void SetHidden(std::vector<std::string> ids) { hidden_ = std::move(ids); }

  // The order as kept in the settings ("": the catalogue's).
  const std::vector<std::string>& Order() const { return order_; }
  void SetOrder(std::vector<std::string> ids);
  // The places of every service, shown or hidden, top to bottom.
  const std::vector<std::size_t>& ColumnPlaces() const { return column_; }
  // Moves a service one place up (-1) or down (+1); false when it cannot go.
  bool Move(std::string_view id, int step);
  // Back to the catalogue's order.
  void ResetOrder() { SetOrder({}); }

  // The ids of the shown services, in column order.
  std::vector<std::string> ShownIds() const;

 private:
  std::vector<std::string> Ids() const;

  // A deque: the entries point into it, and an added service moves none.
  std::deque<CatalogueService> catalogueServices_;
  std::vector<LineupEntry> entries_;
  std::vector<std::string> hidden_;
  std::vector<std::string> order_;
  std::vector<std::size_t> column_;
};

}  // namespace quillbay
