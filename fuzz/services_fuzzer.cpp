// The services catalogue and share addresses: whatever a services.json holds,
// reading it either fails with a place in the file or gives services that
// keep the rules (a usable id once, an http, https or mailto address); and
// whatever the post's texts hold, they never add a parameter, a fragment or
// a blank to a share address.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_check.h"
#include "services/catalogue_reading.h"
#include "services/share_address.h"
#include "services/share_texts.h"

namespace {

using namespace quillbay;
using fuzz::Check;

std::size_t Count(const std::string& text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

// The template's own characters outside its placeholders.
std::string Literal(const std::string& pattern) {
  std::string out;
  bool inside = false;
  for (const char c : pattern) {
    if (c == '{') inside = true;
    if (!inside) out += c;
    if (c == '}') inside = false;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The catalogue, then after a NUL the post's four texts separated by NULs.
  const std::size_t cut = input.find('\0');
  const std::string json = input.substr(0, cut);
  PostTexts texts;
  if (cut != std::string::npos) {
    std::string rest = input.substr(cut + 1);
    std::string* fields[] = {&texts.url, &texts.title, &texts.description, &texts.tags};
    for (std::string* field : fields) {
      const std::size_t end = rest.find('\0');
      *field = rest.substr(0, end);
      rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    }
  }

  const CatalogueReading reading = ReadServiceCatalogue(json, "f.json");
  if (reading.failure) {
    Check(reading.services.empty(), "a failed reading gives no services");
    Check(reading.failure->line >= 1 && reading.failure->column >= 1, "a failure has a place");
    return 0;
  }
  std::set<std::string> ids;
  for (const CatalogueService& service : reading.services) {
    Check(ids.insert(service.id).second, "ids are unique");
    Check(!service.id.empty() && service.id.size() <= 32, "ids are short");
    if (!service.IsShare()) {
      // Schemes are case-insensitive: "httPs://" is as good as "https://".
      Check(IsWebAddress(service.addPage), "a form's add page is a web address");
      continue;
    }
    const std::string lower = [&] {
      std::string l = service.address.substr(0, 8);
      for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return l;
    }();
    Check(lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 ||
              lower.rfind("mailto:", 0) == 0,
          "share addresses are http, https or mailto");
    for (const char* instance : {"mastodon.social", "a b/c?d#e"}) {
      const auto address = ExpandShareAddress(service, texts, instance);
      if (!address) {
        Check(!IsHostName(instance), "only a bad instance is refused");
        continue;
      }
      const std::string literal = Literal(service.address);
      for (const char c : {'&', '#', '?', '=', ' ', '\n', '"'})
        Check(Count(*address, c) == Count(literal, c), "texts add no delimiter");
    }
  }
  return 0;
}
