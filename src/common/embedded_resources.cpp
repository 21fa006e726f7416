#include "common/embedded_resources.h"

#include <cctype>

namespace quillbay {

std::optional<std::string_view> FindEmbeddedResource(std::string_view name) {
  for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
    const std::string_view candidate = kEmbeddedResources[i].name;
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(candidate[k])) ==
             std::tolower(static_cast<unsigned char>(name[k]));
    if (same)
      return std::string_view(reinterpret_cast<const char*>(kEmbeddedResources[i].data),
                              kEmbeddedResources[i].size);
  }
  return std::nullopt;
}

}  // namespace quillbay
