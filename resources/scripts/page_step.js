/* global textInputKinds */
// One fill step: writes, clicks and typed texts on the page's document.
//
// Request (`request`, JSON text):
//   {"ops": [{"op": "write"|"display"|"type", "target": TARGET, "text": "..."},
//            {"op": "click", "target": TARGET}, ...]}
//   TARGET: {"id": "url"}, {"selector": "form textarea"} or
//           {"name": "Submit", "index": 1} (the second element of that name).
// Answer (an object):
//   {done: n, failure: "...", problems: [{op: i, kind: "..."}, ...]}
//   done: how many operations were carried out, from the first;
//   failure: why operation `done` failed (empty when all were done);
//   problems: the typed texts that did not reach their field or did not stay
//     there, by operation index, with the kinds "disabled", "read-only",
//     "not-text", "reset", "missing", "bad-selector" and "failed".
//
// The document is read afresh for every operation: a click may replace it.
// A missing element ends the step with a failure naming it; so does anything
// the page throws, with the engine's own text. A typed text never ends the
// step: what becomes of it is reported and the other fields still get theirs.

function findTarget(target) {
  if ("id" in target) return document.getElementById(target.id);
  if ("selector" in target) return document.querySelector(target.selector);
  return document.getElementsByName(target.name).item(target.index);
}

function typingEvent(text) {
  return new InputEvent("input", {
    bubbles: true,
    composed: true,
    inputType: "insertText",
    data: text,
  });
}

// Puts `text` into `field` as typing would; answers the problem's kind, or
// "" when the text went in. An input or text area gets it through the
// prototype's own value setter: frameworks replace "value" on the element to
// notice the page's own writes, and a write they noticed would not look
// typed to them. An editable region gets its lines apart as Shift+Enter
// makes them: with a paragraph per line, as Enter makes, the engine reads
// the text back with a line break more.
function typeInto(field, text) {
  const isInput = field instanceof HTMLInputElement;
  if (isInput || field instanceof HTMLTextAreaElement) {
    if (isInput && !textInputKinds.includes(field.type)) return "not-text";
    if (field.matches(":disabled")) return "disabled";
    if (field.readOnly) return "read-only";
    const prototype = isInput ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
    Object.getOwnPropertyDescriptor(prototype, "value").set.call(field, text);
    field.dispatchEvent(typingEvent(text));
    field.dispatchEvent(new Event("change", {bubbles: true}));
    return "";
  }
  if (!field.isContentEditable) return "not-text";
  field.focus();
  getSelection().selectAllChildren(field);
  let edited = text ? true : document.execCommand("delete");
  text.split(/\r\n?|\n/).forEach((line, index) => {
    if (index) edited = document.execCommand("insertLineBreak") && edited;
    if (line) edited = document.execCommand("insertText", false, line) && edited;
  });
  if (!edited) {
    field.innerText = text;
    field.dispatchEvent(typingEvent(text));
  }
  return "";
}

// A text as compared: line breaks as LF, no-break spaces as blanks, and no
// blanks at the ends, as pages often trim.
function comparable(text) {
  return text.replace(/\r\n?/g, "\n").replace(/\u00a0/g, " ").trim();
}

// Whether `field` holds `text` as the engine keeps it: an input drops line
// breaks, a text area keeps LF only, an editable region is read as laid out.
function holdsText(field, text) {
  if (field instanceof HTMLInputElement) {
    return comparable(field.value) === comparable(text.replace(/[\r\n]/g, ""));
  }
  const shown = field instanceof HTMLTextAreaElement ? field.value : field.innerText;
  return comparable(shown) === comparable(text);
}

// Once every operation has run, the page gets a turn and a frame to react
// (its handlers may reset a field from their own copy).
async function letThePageReact() {
  await new Promise(resolve => setTimeout(resolve, 0));
  // A page that draws no frames (a hidden view) still answers.
  await new Promise(resolve => {
    requestAnimationFrame(() => setTimeout(resolve, 0));
    setTimeout(resolve, 100);
  });
}

async function runStep(operations) {
  let done = 0;
  let failure = "";
  const problems = [];
  const typed = [];
  for (const operation of operations) {
    const isTyping = operation.op === "type";
    let element;
    try {
      element = findTarget(operation.target);
    } catch (error) {
      if (!isTyping) {
        failure = String(error);
        break;
      }
      problems.push({op: done++, kind: error.name === "SyntaxError" ? "bad-selector" : "failed"});
      continue;
    }
    if (!element) {
      if (!isTyping) {
        failure = "no element with " + JSON.stringify(operation.target);
        break;
      }
      problems.push({op: done++, kind: "missing"});
      continue;
    }
    try {
      if (operation.op === "write") {
        element.value = operation.text;
      } else if (operation.op === "display") {
        element.style.display = operation.text;
      } else if (operation.op === "click") {
        element.click();
      } else if (isTyping) {
        const problem = typeInto(element, operation.text);
        if (problem) problems.push({op: done, kind: problem});
        else typed.push({op: done, target: operation.target, text: operation.text});
      } else {
        failure = "unknown operation " + operation.op;
        break;
      }
    } catch (error) {
      if (!isTyping) {
        failure = String(error);
        break;
      }
      problems.push({op: done, kind: "failed"});
    }
    ++done;
  }
  if (typed.length) {
    await letThePageReact();
    // Each typed field is found again by its target, since a framework may
    // have drawn it anew, and must still hold its text.
    for (const {op, target, text} of typed) {
      let field;
      try {
        field = findTarget(target);
      } catch {
        field = null;
      }
      if (!field || !holdsText(field, text)) problems.push({op, kind: "reset"});
    }
    problems.sort((first, second) => first.op - second.op);
  }
  return {done, failure, problems};
}

return runStep(JSON.parse(request).ops);
