// Adding a taught service to a services file's text: whatever the text holds,
// the insertion ends; a text the reader cannot use is never changed; a
// catalogue with one list "services" and without the new id always takes the
// entry, and the result is the text with one piece inserted, read back with
// the old services and then the new one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "common/json_places.h"
#include "fuzz_check.h"
#include "services/catalogue_reading.h"
#include "services/catalogue_writing.h"

namespace {

using namespace quillbay;
using fuzz::Check;

CatalogueService Taught() {
  CatalogueService service;
  service.id = "fuzz-taught";
  service.name = "Блог \"]\\";
  service.addPage = "https://blog.example/new";
  service.selectors = {"#u", "input[name=\"t]\"]", "", "[data-x='\\\\']"};
  service.tagStyle = TagStyle::kJoined;
  return service;
}

// True when the file's list holds an entry with the id (one the reader
// passes over included).
bool HasId(const std::string& text, const std::string& id) {
  try {
    const auto document = nlohmann::json::parse(text);
    for (const auto& entry : document.at("services"))
      if (entry.is_object() && entry.contains("id") && entry["id"] == id) return true;
  } catch (const nlohmann::json::exception&) {
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const CatalogueService service = Taught();
  const CatalogueReading before = ReadServiceCatalogue(text, "f.json");
  const CatalogueInsertion insertion = InsertServiceEntry(text, service, "f.json");
  if (before.failure) {
    Check(insertion.outcome == CatalogueInsertion::Outcome::kNotACatalogue,
          "a text the reader cannot use is no catalogue");
    return 0;
  }
  const auto members = FindTopMembers(text, "services");
  Check(members.has_value(), "the scanner follows every text the reader reads");
  if (insertion.outcome != CatalogueInsertion::Outcome::kInserted) {
    Check(insertion.outcome == CatalogueInsertion::Outcome::kRefused && !insertion.error.empty(),
          "a refusal says why");
    Check(members->size() > 1 || HasId(text, service.id),
          "only a second list or a used id keeps the entry out");
    return 0;
  }
  const std::string& result = insertion.text;
  Check(result.size() > text.size(), "something is inserted");
  const std::size_t prefix =
      std::mismatch(text.begin(), text.end(), result.begin()).first - text.begin();
  const std::size_t suffix =
      std::mismatch(text.rbegin(), text.rend(), result.rbegin()).first - text.rbegin();
  Check(prefix + suffix >= text.size(), "every other byte is kept");
  const CatalogueReading after = ReadServiceCatalogue(result, "f.json");
  Check(!after.failure && after.services.size() == before.services.size() + 1,
        "the result reads back with one service more");
  Check(after.services.back().id == service.id && after.services.back().name == service.name &&
            after.services.back().selectors.title == service.selectors.title,
        "the new service comes last");
  return 0;
}
