#include "support/service_fields.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillbay::test {

const std::vector<ServicePageFields>& ServiceFieldTable() {
  static const std::vector<ServicePageFields> table = [] {
    const std::string path = std::string(QB_FIXTURES_DIR) + "/service_fields.txt";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<ServicePageFields> rows;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      ServicePageFields row;
      words >> row.service >> row.host >> row.page;
      for (std::string& id : row.ids) {
        words >> id;
        if (id == "-") id.clear();
      }
      if (!words) throw std::runtime_error(path + ": a short line: " + line);
      rows.push_back(row);
    }
    return rows;
  }();
  return table;
}

const ServicePageFields& FieldsOf(const std::string& service, int page) {
  for (const auto& row : ServiceFieldTable())
    if (row.service == service && row.page == page) return row;
  throw std::runtime_error("no fields of " + service + " page " + std::to_string(page));
}

}  // namespace quillbay::test
