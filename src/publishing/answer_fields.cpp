#include "publishing/answer_fields.h"

#include "publishing/graphemes.h"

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

std::string ShownText(std::string_view untrusted, std::size_t maxBytes) {
  // Through the JSON library once more: ill-formed UTF-8 becomes U+FFFD.
  std::string clean =
      json(std::string(untrusted)).dump(-1, ' ', false, json::error_handler_t::replace);
  clean = json::parse(clean).get<std::string>();
  std::string shown;
  for (const char c : clean) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      if (!shown.empty() && shown.back() != ' ') shown += ' ';
      continue;
    }
    shown += c;
  }
  if (shown.size() <= maxBytes) return shown;
  // Cut within the byte bound, dropping the grapheme the cut may split.
  const std::string prefix = shown.substr(0, maxBytes > 3 ? maxBytes - 3 : 0);
  const std::size_t whole = GraphemeCount(prefix);
  return FirstGraphemes(prefix, whole > 0 ? whole - 1 : 0) + "…";
}

}  // namespace quillbay
