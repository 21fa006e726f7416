#include "browser/field_picking.h"

#include <nlohmann/json.hpp>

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

// A question keeps its state (the listeners, the outlined field and its own
// style attribute, put back exactly as it was) in the script world's global
// object only while it waits: once no call of ours is under way, WebKitGTK
// 2.54 gives the world's next call a fresh global object, so nothing may be
// left for the next question. Every answer takes the outline and the
// listeners away; the program says which field was picked last. A skip or
// an end comes while the question waits, in the same world.
const char* const kFieldPickingScript = R"JS(
const q = JSON.parse(request);
const waiting = globalThis.quillbayPicking;
if (q.action === "skip" || q.action === "end") {
  if (waiting) waiting.answer(q.action === "skip" ? {skipped: true} : {ended: true});
  return "{}";
}
const textInputs = ["text", "search", "url", "email", "tel"];
if (q.action === "check") {
  const isField = e => {
    if (e.localName === "textarea") return true;
    if (e.localName === "input") return textInputs.includes(e.type);
    return e.isContentEditable && !(e.parentElement && e.parentElement.isContentEditable);
  };
  return JSON.stringify({matches: q.selectors.map(s => {
    try {
      const m = [...document.querySelectorAll(s)];
      return m.every(isField) ? m.length : -1;
    } catch (error) {
      return 0;
    }
  })});
}
if (q.action !== "ask") return "{}";
if (waiting) waiting.answer({replaced: true});
const t = globalThis.quillbayPicking = {resolve: null, outlined: null, style: null, listeners: []};
// The text field an element belongs to: an input of a text kind, a text
// area, or the outermost element of an editable region.
const fieldOf = node => {
  let e = node && node.nodeType === 1 ? node : node && node.parentElement;
  if (!e) return null;
  if (e.localName === "textarea") return e;
  if (e.localName === "input") return textInputs.includes(e.type) ? e : null;
  if (!e.isContentEditable) return null;
  while (e.parentElement && e.parentElement.isContentEditable) e = e.parentElement;
  return e;
};
const fields = () => {
  const found = new Set();
  for (const e of document.querySelectorAll("input, textarea, [contenteditable]")) {
    const f = fieldOf(e);
    if (f && f.getClientRects().length > 0 && getComputedStyle(f).visibility !== "hidden")
      found.add(f);
  }
  return [...found];
};
const outline = f => {
  if (t.outlined === f) return;
  if (t.outlined) {
    if (t.style === null) t.outlined.removeAttribute("style");
    else t.outlined.setAttribute("style", t.style);
  }
  t.outlined = f;
  if (!f) return;
  t.style = f.getAttribute("style");
  f.style.setProperty("outline", "3px solid #E8710A", "important");
  f.style.setProperty("outline-offset", "1px", "important");
};
t.answer = value => {
  const resolve = t.resolve;
  t.resolve = null;
  outline(null);
  for (const [type, listener] of t.listeners) window.removeEventListener(type, listener, true);
  if (globalThis.quillbayPicking === t) delete globalThis.quillbayPicking;
  if (resolve) resolve(JSON.stringify(value));
};
const unique = (selector, e) => {
  try {
    const m = document.querySelectorAll(selector);
    return m.length === 1 && m[0] === e;
  } catch (error) {
    return false;
  }
};
// Ids that frameworks make up anew for every page: with blanks or
// colons, runs of digits, hexadecimal runs, or a framework's prefix.
const generated = id =>
  /[\s:]|\d{3}|(?=[0-9a-f]*\d)[0-9a-f]{8}|^(ember|ext-gen|gwt-uid|yui_|react-|mui-|radix-|headlessui-|ng-|el-id-)/i
    .test(id);
const byId = e => e.id && !generated(e.id) ? "#" + CSS.escape(e.id) : "";
const selectorOf = e => {
  const id = byId(e);
  if (id && unique(id, e)) return {selector: id, kind: "id"};
  const name = e.getAttribute("name");
  if (name) {
    const quoted = name.replace(/[\\"]/g, "\\$&").replace(/\n/g, "\\a ").replace(/\r/g, "\\d ");
    const s = e.localName + '[name="' + quoted + '"]';
    if (unique(s, e)) return {selector: s, kind: "name"};
  }
  // The shortest path up from the field that finds it alone, anchored at
  // an ancestor's usable id when one comes first.
  const steps = [];
  for (let n = e; n && n !== document.documentElement; n = n.parentElement) {
    const anchor = n !== e ? byId(n) : "";
    if (anchor && unique(anchor, n)) {
      const s = [anchor, ...steps].join(" > ");
      if (unique(s, e)) return {selector: s, kind: "path"};
    }
    let step = n.localName;
    const parent = n.parentElement;
    if (parent) {
      const same = [...parent.children].filter(c => c.localName === n.localName);
      if (same.length > 1) step += ":nth-of-type(" + (same.indexOf(n) + 1) + ")";
    }
    steps.unshift(step);
    const s = steps.join(" > ");
    if (unique(s, e)) return {selector: s, kind: "path"};
  }
  return {selector: ["html", ...steps].join(" > "), kind: "path"};
};
const pick = f => {
  const element = f.localName === "input" || f.localName === "textarea" ? f.localName : "editable";
  t.answer({picked: Object.assign(selectorOf(f), {element})});
};
// The field picked last, as the program names it (the page may have
// changed meanwhile: then none).
const pickedLast = () => {
  try {
    return typeof q.after === "string" && q.after ? document.querySelector(q.after) : null;
  } catch (error) {
    return null;
  }
};
const move = step => {
  const list = fields();
  if (!list.length) return;
  // From the field outlined, else from the one picked last.
  let i = list.indexOf(t.outlined || pickedLast());
  i = i < 0 ? (step > 0 ? 0 : list.length - 1) : (i + step + list.length) % list.length;
  outline(list[i]);
  list[i].focus({preventScroll: true});
  list[i].scrollIntoView({block: "nearest"});
};
const on = (type, handler) => {
  const listener = event => {
    if (t.resolve && event.isTrusted) handler(event);
  };
  window.addEventListener(type, listener, true);
  t.listeners.push([type, listener]);
};
const stop = event => {
  event.preventDefault();
  event.stopImmediatePropagation();
};
return new Promise(resolve => {
  t.resolve = resolve;
  on("mouseover", event => outline(fieldOf(event.target)));
  on("click", event => {
    stop(event);
    const f = fieldOf(event.target);
    if (f) pick(f);
  });
  on("keydown", event => {
    if (event.key === "Tab") {
      stop(event);
      move(event.shiftKey ? -1 : 1);
    } else if (event.key === "Enter" && t.outlined) {
      stop(event);
      pick(t.outlined);
    } else if (event.key === "Escape") {
      stop(event);
      t.answer({skipped: true});
    }
  });
});
)JS";

}  // namespace quillbay
