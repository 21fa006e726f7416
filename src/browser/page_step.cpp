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
// the page throws, with the engine's own text. Kept short: the engine reads
// it anew for every step.
const char* const kPageStepScript = R"JS(
const ops = JSON.parse(request).ops;
let done = 0;
for (const op of ops) {
  const t = op.target;
  let e;
  try {
    e = "id" in t ? document.getElementById(t.id)
      : "selector" in t ? document.querySelector(t.selector)
      : document.getElementsByName(t.name).item(t.index);
    if (!e) return {done, failure: "no element with " + JSON.stringify(t)};
    if (op.op === "write") e.value = op.text;
    else if (op.op === "display") e.style.display = op.text;
    else if (op.op === "click") e.click();
    else return {done, failure: "unknown operation " + op.op};
  } catch (error) {
    return {done, failure: String(error)};
  }
  ++done;
}
return {done, failure: ""};
)JS";

}  // namespace quillbay
