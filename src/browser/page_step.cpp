#include "browser/page_step.h"

#include <utility>

#include "browser/page_scripts.h"
#include "common/json.h"

namespace quillbay {
namespace {

std::string TargetJson(const PageTarget& target) {
  switch (target.by) {
    case PageTarget::By::kId:
      return "{\"id\":" + JsonString(target.key) + "}";
    case PageTarget::By::kSelector:
      return "{\"selector\":" + JsonString(target.key) + "}";
    case PageTarget::By::kName:
      break;
  }
  return "{\"name\":" + JsonString(target.key) + ",\"index\":" + std::to_string(target.index) + "}";
}

const char* OperationName(PageOperation::Kind kind) {
  switch (kind) {
    case PageOperation::Kind::kWrite:
      return "write";
    case PageOperation::Kind::kDisplay:
      return "display";
    case PageOperation::Kind::kType:
      return "type";
    case PageOperation::Kind::kClick:
      break;
  }
  return "click";
}

}  // namespace

std::string PageStepJson(const PageStep& step) {
  std::string json = "{\"ops\":[";
  for (std::size_t i = 0; i < step.operations.size(); ++i) {
    const PageOperation& op = step.operations[i];
    if (i) json += ',';
    json += "{\"op\":\"" + std::string(OperationName(op.kind)) +
            "\",\"target\":" + TargetJson(op.target);
    if (op.kind != PageOperation::Kind::kClick) json += ",\"text\":" + JsonString(op.text);
    json += '}';
  }
  return json + "]}";
}

std::optional<PageProblem::Kind> PageProblemKindNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, PageProblem::Kind> kNames[] = {
      {"disabled", PageProblem::Kind::kDisabled}, {"read-only", PageProblem::Kind::kReadOnly},
      {"not-text", PageProblem::Kind::kNotText},  {"reset", PageProblem::Kind::kReset},
      {"missing", PageProblem::Kind::kMissing},   {"bad-selector", PageProblem::Kind::kBadSelector},
      {"failed", PageProblem::Kind::kFailed},
  };
  for (const auto& [known, kind] : kNames)
    if (known == name) return kind;
  return std::nullopt;
}

const std::string& PageStepScript() {
  static const std::string body = PageScriptBody("page_step");
  return body;
}

const std::string& PageStepDefinition() {
  static const std::string definition =
      "function quillbayPageStep(request) {\n" + PageStepScript() + "\n}\n";
  return definition;
}

const std::string& PageStepCall() {
  static const std::string call =
      std::string(
          "return typeof quillbayPageStep === \"function\" ? quillbayPageStep(request) : ") +
      JsonString(kStepScriptMissing) + ";";
  return call;
}

}  // namespace quillbay
