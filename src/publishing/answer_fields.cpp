#include "publishing/answer_fields.h"

namespace quillbay {

using nlohmann::json;

std::optional<json> ParsedObject(std::string_view text) {
  json parsed = json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

std::optional<std::string> StringField(const json& object, const char* name, std::size_t maxBytes) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  const auto& text = it->get_ref<const std::string&>();
  if (text.empty() || text.size() > maxBytes) return std::nullopt;
  return text;
}

std::string StringOrEmpty(const json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace quillbay
