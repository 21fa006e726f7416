#pragma once
#include <cstdint>
#include <functional>
#include <string>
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
  };
  Kind kind = Kind::kWrite;
  PageTarget target;
  std::string text;
};

// A step goes to the page as one script call. The operations run in order;
// the first one whose element is missing, or that the page rejects, ends the
// step, and those after it are not tried.
struct PageStep {
  std::vector<PageOperation> operations;
};

// The page's answer to a step.
struct PageStepAnswer {
  // True when the step never reached an answer on the page it was sent to:
  // another main-frame load (or the program's own navigation) came first, or
  // the page did not answer within the time limit. Nothing is known then of
  // what the step did.
  bool dropped = false;
  // How many operations were carried out, from the first.
  std::size_t done = 0;
  // Why operation `done` failed (the missing element, or the engine's error
  // text); empty when all were done.
  std::string failure;

  static PageStepAnswer Dropped() {
    PageStepAnswer answer;
    answer.dropped = true;
    return answer;
  }

  bool Complete(const PageStep& step) const { return !dropped && done == step.operations.size(); }
};

using PageStepDone = std::function<void(const PageStepAnswer&)>;

// The step as the step script reads it (see kPageStepScript):
//   {"ops":[{"op":"write","target":{"id":"url"},"text":"..."},
//           {"op":"display","target":{"id":"tag_show"},"text":"block"},
//           {"op":"click","target":{"name":"Submit","index":1}},
//           {"op":"write","target":{"selector":"form textarea"},"text":"..."}]}
// A target is {"id":…}, {"selector":…} or {"name":…,"index":…}. Every text
// travels as a JSON string and never becomes script source.
std::string PageStepJson(const PageStep& step);

// The function body that runs a step in the page. Its argument `request` is
// the step's JSON; it answers {done: n, failure: text}. Writing "as typing
// would" (input and change events after a write) belongs here, as a further
// field of an operation that older steps leave out.
extern const char* const kPageStepScript;

}  // namespace quillbay
