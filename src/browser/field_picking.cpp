#include "browser/field_picking.h"

#include <nlohmann/json.hpp>

#include "browser/page_scripts.h"

namespace quillbay {
namespace {

using nlohmann::json;

json Parsed(const std::string& text) {
  return json::parse(text, nullptr, /*allow_exceptions=*/false);
}

// True only for a boolean true: the answer is the page's, of any shape.
bool Flag(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

std::string AskRequest(const std::string& pickedLast) {
  json request{{"action", "ask"}};
  if (!pickedLast.empty()) request["after"] = pickedLast;
  return request.dump();
}
std::string SkipRequest() { return R"({"action":"skip"})"; }
std::string EndRequest() { return R"({"action":"end"})"; }

std::string CheckRequest(const std::vector<std::string>& selectors) {
  return json{{"action", "check"}, {"selectors", selectors}}.dump();
}

PickAnswer ReadPickAnswer(const std::string& text) {
  PickAnswer answer;
  const json value = Parsed(text);
  if (!value.is_object()) return answer;
  if (Flag(value, "skipped")) {
    answer.kind = PickAnswer::Kind::kSkipped;
  } else if (Flag(value, "ended")) {
    answer.kind = PickAnswer::Kind::kEnded;
  } else if (Flag(value, "replaced")) {
    answer.kind = PickAnswer::Kind::kReplaced;
  } else if (const auto picked = value.find("picked"); picked != value.end()) {
    if (!picked->is_object()) return answer;
    const auto text_of = [&](const char* key) {
      const auto found = picked->find(key);
      return found != picked->end() && found->is_string() ? found->get<std::string>()
                                                          : std::string();
    };
    const std::string kind = text_of("kind");
    answer.field.selector = text_of("selector");
    answer.field.element = text_of("element");
    if (answer.field.selector.empty()) return answer;
    if (kind == "id")
      answer.field.kind = SelectorKind::kId;
    else if (kind == "name")
      answer.field.kind = SelectorKind::kName;
    else if (kind == "path")
      answer.field.kind = SelectorKind::kPath;
    else
      return answer;
    answer.kind = PickAnswer::Kind::kPicked;
  }
  return answer;
}

std::optional<std::vector<int>> ReadCheckAnswer(const std::string& text, std::size_t selectors) {
  const json value = Parsed(text);
  const auto matches = value.is_object() ? value.find("matches") : value.end();
  if (!value.is_object() || matches == value.end() || !matches->is_array() ||
      matches->size() != selectors)
    return std::nullopt;
  std::vector<int> counts;
  for (const json& count : *matches) {
    if (!count.is_number_integer()) return std::nullopt;
    counts.push_back(count.get<int>());
  }
  return counts;
}

const std::string& FieldPickingScript() {
  static const std::string body = PageScriptBody("field_picking");
  return body;
}

}  // namespace quillbay
