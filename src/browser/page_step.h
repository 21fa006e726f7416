#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

// The element a page operation works on. Today's recipes name elements by id
// or, for a submit click, by name and position; a form whose fields carry no
// ids can be reached by a CSS selector (the first element it matches).
struct PageTarget {
  enum class By { kId, kSelector, kName };
  By by = By::kId;
  std::string key;  // the id, the selector or the name
  int index = 0;    // kName: which of the elements of that name, from 0

  static PageTarget Id(std::string id) { return {By::kId, std::move(id)}; }
  static PageTarget Selector(std::string css) { return {By::kSelector, std::move(css)}; }
  static PageTarget Named(std::string name, int index) {
    return {By::kName, std::move(name), index};
  }
};

// One operation of a fill step on the page's document.
struct PageOperation {
  enum class Kind {
    kWrite,    // set the element's "value" to `text`
    kDisplay,  // set the element's style.display to `text`
    kClick,    // click the element
    // Put `text` into a text field as typing would: an input or text area
    // through its own value setter, then "input" and "change" events that
    // bubble, so the page's script sees the text as typed; an editable
    // region gets it as inserted text. A field that cannot take a typed text
    // is reported (see PageProblem) and left as it is, and the step goes on.
    kType,
  };
  Kind kind = Kind::kWrite;
  PageTarget target;
  std::string text;
};

// A step goes to the page as one script call. The operations run in order;
// the first one whose element is missing, or that the page rejects, ends the
// step, and those after it are not tried. A typed text never ends it: a
// field that is missing, named by a broken selector or refuses the text is
// reported and the step goes on. Typed texts are checked once all
// operations have run.
struct PageStep {
  std::vector<PageOperation> operations;
};

// Why a typed text did not reach its field, or did not stay there.
struct PageProblem {
  enum class Kind {
    kDisabled,     // the field is disabled: not written
    kReadOnly,     // the field is read-only: not written
    kNotText,      // not an input of a text kind, a text area or an editable region: not written
    kReset,        // written, but once the page had reacted it no longer held the text
    kMissing,      // no element matches the target
    kBadSelector,  // the target's selector is no valid CSS (the engine's SyntaxError)
    kFailed,       // the page threw while the text went in, or the step ended before it
  };
  std::size_t operation = 0;  // its index in the step
  Kind kind = Kind::kDisabled;

  bool operator==(const PageProblem&) const = default;
};

// The page's answer to a step.
struct PageStepAnswer {
  // True when the step never reached an answer on the page it was sent to:
  // another main-frame load (or the program's own navigation) came first, or
  // the page did not answer within the time limit. Nothing is known then of
  // what the step did.
  bool dropped = false;
  // How many operations were carried out, from the first. A typed text
  // with a problem counts as carried out: the step went on past it.
  std::size_t done = 0;
  // Why operation `done` failed (the missing element, or the engine's error
  // text); empty when all were done.
  std::string failure;
  // The typed texts that did not reach their field or did not stay there,
  // in the order of the operations.
  std::vector<PageProblem> problems;

  static PageStepAnswer Dropped() {
    PageStepAnswer answer;
    answer.dropped = true;
    return answer;
  }

  bool Complete(const PageStep& step) const { return !dropped && done == step.operations.size(); }
};

using PageStepDone = std::function<void(const PageStepAnswer&)>;

// The step as the step script reads it (resources/scripts/page_step.js):
//   {"ops":[{"op":"write","target":{"id":"url"},"text":"..."},
//           {"op":"display","target":{"id":"tag_show"},"text":"block"},
//           {"op":"click","target":{"name":"Submit","index":1}},
//           {"op":"write","target":{"selector":"form textarea"},"text":"..."},
//           {"op":"type","target":{"selector":"#title"},"text":"..."}]}
// A target is {"id":…}, {"selector":…} or {"name":…,"index":…}. Every text
// travels as a JSON string and never becomes script source.
std::string PageStepJson(const PageStep& step);

// The function body that runs a step in the page
// (resources/scripts/page_step.js). Its argument `request` is the step's
// JSON; it answers
//   {done: n, failure: text, problems: [{op: i, kind: "disabled"}, ...]}
// with the kinds "disabled", "read-only", "not-text", "reset", "missing",
// "bad-selector" and "failed".
const std::string& PageStepScript();

// The same, kept in the program's script world of every page: a script the
// engine runs as each document starts defines a function with that body,
// compiled once per page instead of once per step; the step's call is a
// body that calls it (`request` its argument too) and answers
// kStepScriptMissing on a document that has no such function (one made
// before the script was put in place), which then gets PageStepScript().
const std::string& PageStepDefinition();
const std::string& PageStepCall();
inline constexpr const char* kStepScriptMissing = "the step function is not on the page";

// The problem kind the step script names `name`; nullopt for a name it does
// not use.
std::optional<PageProblem::Kind> PageProblemKindNamed(std::string_view name);

}  // namespace quillbay
