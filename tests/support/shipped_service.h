#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "services/catalogue_reading.h"

namespace quillbay::test {

// The shipped catalogue's entry of `id`, as a user without a services file
// of their own has it.
inline CatalogueService ShippedService(std::string_view id) {
  for (CatalogueService& service : LoadServiceCatalogues("").services)
    if (service.id == id) return service;
  throw std::runtime_error("no " + std::string(id) + " in the shipped catalogue");
}

}  // namespace quillbay::test
