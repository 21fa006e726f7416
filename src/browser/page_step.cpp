#include "browser/page_step.h"

#include <utility>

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

// The document is read afresh for every operation: a click may replace it.
// A missing element ends the step with a failure naming it; so does anything
// the page throws, with the engine's own text. Kept short: the engine reads
// it anew for every step.
//
// A typed text goes through the prototype's own value setter: frameworks
// replace "value" on the element to notice the page's own writes, and a
// write they noticed would not look typed to them. An editable region gets
// its lines apart as Shift+Enter makes them: with a paragraph per line, as
// Enter makes, the engine reads the text back with a line break more.
// Once every operation has run, the page gets a turn and a frame to react
// (its handlers may reset a field from their own copy), and each typed
// field, found again by its target since a framework may have replaced it,
// must still be there and hold its text as the engine keeps it: an input drops line
// breaks, a text area keeps LF only, an editable region is read as laid
// out. Blanks at the ends do not count, as pages often trim.
const char* const kPageStepScript = R"JS(
const ops = JSON.parse(request).ops;
const find = t => "id" in t ? document.getElementById(t.id)
  : "selector" in t ? document.querySelector(t.selector)
  : document.getElementsByName(t.name).item(t.index);
const typing = text =>
  new InputEvent("input", {bubbles: true, composed: true, inputType: "insertText", data: text});
function type(e, text) {
  const input = e instanceof HTMLInputElement;
  if (input || e instanceof HTMLTextAreaElement) {
    if (input && !["text", "search", "url", "email", "tel"].includes(e.type)) return "not-text";
    if (e.matches(":disabled")) return "disabled";
    if (e.readOnly) return "read-only";
    const proto = input ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(e, text);
    e.dispatchEvent(typing(text));
    e.dispatchEvent(new Event("change", {bubbles: true}));
    return "";
  }
  if (!e.isContentEditable) return "not-text";
  e.focus();
  getSelection().selectAllChildren(e);
  let edited = text ? true : document.execCommand("delete");
  text.split(/\r\n?|\n/).forEach((line, i) => {
    if (i) edited = document.execCommand("insertLineBreak") && edited;
    if (line) edited = document.execCommand("insertText", false, line) && edited;
  });
  if (!edited) {
    e.innerText = text;
    e.dispatchEvent(typing(text));
  }
  return "";
}
const flat = s => s.replace(/\r\n?/g, "\n").replace(/\u00a0/g, " ").trim();
const holds = (e, text) => e instanceof HTMLInputElement
  ? flat(e.value) === flat(text.replace(/[\r\n]/g, ""))
  : flat(e instanceof HTMLTextAreaElement ? e.value : e.innerText) === flat(text);
let done = 0, failure = "";
const problems = [], typed = [];
for (const op of ops) {
  // A typed text is one field of a form: what becomes of it is reported and
  // the other fields still get theirs.
  const field = op.op === "type";
  let e = null;
  try {
    e = find(op.target);
  } catch (error) {
    if (!field) { failure = String(error); break; }
    problems.push({op: done++, kind: error.name === "SyntaxError" ? "bad-selector" : "failed"});
    continue;
  }
  if (!e) {
    if (!field) { failure = "no element with " + JSON.stringify(op.target); break; }
    problems.push({op: done++, kind: "missing"});
    continue;
  }
  try {
    if (op.op === "write") e.value = op.text;
    else if (op.op === "display") e.style.display = op.text;
    else if (op.op === "click") e.click();
    else if (field) {
      const problem = type(e, op.text);
      if (problem) problems.push({op: done, kind: problem});
      else typed.push({op: done, target: op.target, text: op.text});
    } else { failure = "unknown operation " + op.op; break; }
  } catch (error) {
    if (!field) { failure = String(error); break; }
    problems.push({op: done, kind: "failed"});
  }
  ++done;
}
if (typed.length) {
  await new Promise(r => setTimeout(r, 0));
  // A page that draws no frames (a hidden view) still answers.
  await new Promise(r => { requestAnimationFrame(() => setTimeout(r, 0)); setTimeout(r, 100); });
  for (const {op, target, text} of typed) {
    let e = null;
    try { e = find(target); } catch (error) {}
    if (!e || !holds(e, text)) problems.push({op, kind: "reset"});
  }
  problems.sort((a, b) => a.op - b.op);
}
return {done, failure, problems};
)JS";

}  // namespace quillbay
