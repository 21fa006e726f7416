#include "browser/page_step.h"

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

// The document is read afresh for every operation: a click may replace it.
// A missing element ends the step with a failure naming it; so does anything
// the page throws, with the engine's own text.
const char* const kPageStepScript = R"JS(
const step = JSON.parse(request);
function describe(t) {
  if ("id" in t) return "id " + JSON.stringify(t.id);
  if ("selector" in t) return "selector " + JSON.stringify(t.selector);
  return "name " + JSON.stringify(t.name) + " [" + t.index + "]";
}
function find(t) {
  if ("id" in t) return document.getElementById(t.id);
  if ("selector" in t) return document.querySelector(t.selector);
  return document.getElementsByName(t.name).item(t.index);
}
let done = 0;
for (const op of step.ops) {
  try {
    const element = find(op.target);
    if (!element) return {done: done, failure: "no element with " + describe(op.target)};
    if (op.op === "write") element.value = op.text;
    else if (op.op === "display") element.style.display = op.text;
    else if (op.op === "click") element.click();
    else return {done: done, failure: "unknown operation " + JSON.stringify(op.op)};
  } catch (e) {
    return {done: done, failure: String(e)};
  }
  ++done;
}
return {done: done, failure: ""};
)JS";

}  // namespace quillbay
