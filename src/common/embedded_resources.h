#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace quillbay {

struct EmbeddedResource {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

// The table generated at build time from resources/.
extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;

// Looks a resource up by name, ignoring the case of ASCII letters, the way
// resource names are matched on the platform this program started on.
std::optional<std::string_view> FindEmbeddedResource(std::string_view name);

}  // namespace quillbay
