#pragma once
#include <array>
#include <string>
#include <vector>

namespace quillbay::test {

// One page of a service's form, from the table the fixture pages are built
// from (tests/fixtures/service_fields.txt).
struct ServicePageFields {
  std::string service;
  std::string host;
  int page;  // 1: the add page; 2: a two-step service's second page
  // The ids that take the address, the title, the description and the tags,
  // in InputField order; empty: none on this page.
  std::array<std::string, 4> ids;
};

const std::vector<ServicePageFields>& ServiceFieldTable();

// The entry of a service's page; throws when the table has none.
const ServicePageFields& FieldsOf(const std::string& service, int page = 1);

}  // namespace quillbay::test
