/* global textFieldOf */
// Picking the fields of a page's form by pointer or keyboard, for teaching
// the program a service.
//
// Requests (`request`, JSON text) and answers (JSON text):
//   {"action": "ask", "after": SELECTOR}  ("after" may be left out)
//       Waits for the user's pick; answers one of
//       {"picked": {"selector": "...", "kind": "id"|"name"|"path",
//                   "element": "input"|"textarea"|"editable"}},
//       {"skipped": true}, {"ended": true}, {"replaced": true}.
//       Tab goes on from the field that "after" (a selector of an earlier
//       answer) finds.
//   {"action": "skip"}, {"action": "end"}
//       The waiting question is answered {"skipped": true} or
//       {"ended": true}; this call answers {}.
//   {"action": "check", "selectors": [SELECTOR, ...]}
//       {"matches": [n, ...]}: per selector, how many text fields of the page
//       it matches (-1 when it matches anything else, 0 when it is no valid
//       CSS).
//
// While a question waits, the field under the pointer is outlined, Tab and
// Shift+Tab move the outline through the page's text fields, a click or
// Enter picks, Esc skips; clicks and these keys go no further into the
// page. Only the user's own input counts: events the page makes up itself
// are passed over.
//
// A question keeps its state (the listeners, the outlined field and its own
// style attribute, put back exactly as it was) in the script world's global
// object only while it waits: once no call of ours is under way, WebKitGTK
// 2.54 gives the world's next call a fresh global object, so nothing may be
// left for the next question. Every answer takes the outline and the
// listeners away; the program says which field was picked last. A skip or
// an end comes while the question waits, in the same world.

const question = JSON.parse(request);
const waiting = globalThis.quillbayPicking;

if (question.action === "skip" || question.action === "end") {
  if (waiting) waiting.answer(question.action === "skip" ? {skipped: true} : {ended: true});
  return "{}";
}

if (question.action === "check") {
  const countFields = selector => {
    try {
      const matches = [...document.querySelectorAll(selector)];
      return matches.every(element => textFieldOf(element) === element) ? matches.length : -1;
    } catch {
      return 0;
    }
  };
  return JSON.stringify({matches: question.selectors.map(countFields)});
}

if (question.action !== "ask") return "{}";
if (waiting) waiting.answer({replaced: true});

const picking = {resolve: null, outlined: null, style: null, listeners: []};
globalThis.quillbayPicking = picking;

// The page's text fields that are shown, in the document's order.
function shownFields() {
  const found = new Set();
  for (const element of document.querySelectorAll("input, textarea, [contenteditable]")) {
    const field = textFieldOf(element);
    if (field && field.getClientRects().length > 0 &&
        getComputedStyle(field).visibility !== "hidden") {
      found.add(field);
    }
  }
  return [...found];
}

function outline(field) {
  if (picking.outlined === field) return;
  if (picking.outlined) {
    if (picking.style === null) picking.outlined.removeAttribute("style");
    else picking.outlined.setAttribute("style", picking.style);
  }
  picking.outlined = field;
  if (!field) return;
  picking.style = field.getAttribute("style");
  field.style.setProperty("outline", "3px solid #E8710A", "important");
  field.style.setProperty("outline-offset", "1px", "important");
}

picking.answer = value => {
  const resolve = picking.resolve;
  picking.resolve = null;
  outline(null);
  for (const [type, listener] of picking.listeners) {
    window.removeEventListener(type, listener, true);
  }
  if (globalThis.quillbayPicking === picking) delete globalThis.quillbayPicking;
  if (resolve) resolve(JSON.stringify(value));
};

function findsOnly(selector, element) {
  try {
    const matches = document.querySelectorAll(selector);
    return matches.length === 1 && matches[0] === element;
  } catch {
    return false;
  }
}

// Ids that frameworks make up anew for every page: with blanks or colons,
// runs of digits, hexadecimal runs, or a framework's prefix.
const generatedId =
  /[\s:]|\d{3}|(?=[0-9a-f]*\d)[0-9a-f]{8}|^(ember|ext-gen|gwt-uid|yui_|react-|mui-|radix-|headlessui-|ng-|el-id-)/i;

function idSelectorOf(element) {
  return element.id && !generatedId.test(element.id) ? "#" + CSS.escape(element.id) : "";
}

function selectorOf(field) {
  const byId = idSelectorOf(field);
  if (byId && findsOnly(byId, field)) return {selector: byId, kind: "id"};
  const name = field.getAttribute("name");
  if (name) {
    const quoted = name.replace(/[\\"]/g, "\\$&").replace(/\n/g, "\\a ").replace(/\r/g, "\\d ");
    const byName = field.localName + '[name="' + quoted + '"]';
    if (findsOnly(byName, field)) return {selector: byName, kind: "name"};
  }
  // The shortest path up from the field that finds it alone, anchored at an
  // ancestor's usable id when one comes first.
  const steps = [];
  for (let node = field; node && node !== document.documentElement; node = node.parentElement) {
    const anchor = node !== field ? idSelectorOf(node) : "";
    if (anchor && findsOnly(anchor, node)) {
      const anchored = [anchor, ...steps].join(" > ");
      if (findsOnly(anchored, field)) return {selector: anchored, kind: "path"};
    }
    let step = node.localName;
    const parent = node.parentElement;
    if (parent) {
      const sameName = [...parent.children].filter(child => child.localName === node.localName);
      if (sameName.length > 1) step += ":nth-of-type(" + (sameName.indexOf(node) + 1) + ")";
    }
    steps.unshift(step);
    const path = steps.join(" > ");
    if (findsOnly(path, field)) return {selector: path, kind: "path"};
  }
  return {selector: ["html", ...steps].join(" > "), kind: "path"};
}

function pick(field) {
  const element =
    field.localName === "input" || field.localName === "textarea" ? field.localName : "editable";
  picking.answer({picked: Object.assign(selectorOf(field), {element})});
}

// The field picked last, as the program names it (the page may have changed
// meanwhile: then none).
function pickedLast() {
  try {
    const after = question.after;
    return typeof after === "string" && after ? document.querySelector(after) : null;
  } catch {
    return null;
  }
}

// Moves the outline by `step` fields from the one outlined, else from the
// one picked last.
function move(step) {
  const fields = shownFields();
  if (!fields.length) return;
  let index = fields.indexOf(picking.outlined || pickedLast());
  if (index < 0) index = step > 0 ? 0 : fields.length - 1;
  else index = (index + step + fields.length) % fields.length;
  outline(fields[index]);
  fields[index].focus({preventScroll: true});
  fields[index].scrollIntoView({block: "nearest"});
}

function listen(type, handler) {
  const listener = event => {
    if (picking.resolve && event.isTrusted) handler(event);
  };
  window.addEventListener(type, listener, true);
  picking.listeners.push([type, listener]);
}

function stop(event) {
  event.preventDefault();
  event.stopImmediatePropagation();
}

return new Promise(resolve => {
  picking.resolve = resolve;
  listen("mouseover", event => outline(textFieldOf(event.target)));
  listen("click", event => {
    stop(event);
    const field = textFieldOf(event.target);
    if (field) pick(field);
  });
  listen("keydown", event => {
    if (event.key === "Tab") {
      stop(event);
      move(event.shiftKey ? -1 : 1);
    } else if (event.key === "Enter" && picking.outlined) {
      stop(event);
      pick(picking.outlined);
    } else if (event.key === "Escape") {
      stop(event);
      picking.answer({skipped: true});
    }
  });
});
