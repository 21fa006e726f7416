#include "common/embedded_resources.h"

#include "common/text.h"

namespace quillbay {

std::optional<std::string_view> FindEmbeddedResource(std::string_view name) {
  for (std::size_t i = 0; i < kEmbeddedResourceCount; ++i) {
    const std::string_view candidate = kEmbeddedResources[i].name;
    if (candidate.size() == name.size() && EqualIgnoreCaseAt(candidate, 0, name))
      return std::string_view(reinterpret_cast<const char*>(kEmbeddedResources[i].data),
                              kEmbeddedResources[i].size);
  }
  return std::nullopt;
}

}  // namespace quillbay
