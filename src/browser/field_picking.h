#pragma once
#include <optional>
#include <string>
#include <vector>

// Picking the fields of a page's form by pointer or keyboard, for teaching
// the program a service. The picking runs in the program's own script world
// of the page's main frame: the page's scripts cannot see it, and fields of
// the page's frames cannot be picked.
namespace quillbay {

// How the selector of a picked field finds it again.
enum class SelectorKind {
  kId,    // "#id": the field's id, unique on the page and not generated-looking
  kName,  // "input[name=\"q\"]": its name, unique on the page
  kPath,  // a short CSS path of element names and positions
};

struct PickedField {
  std::string selector;  // CSS; matches exactly this one field on the page
  SelectorKind kind = SelectorKind::kPath;
  std::string element;  // "input", "textarea" or "editable"
};

// The page's answer to a question.
struct PickAnswer {
  enum class Kind {
    kPicked,    // a click, or Enter on the outlined field
    kSkipped,   // Esc in the page, or a skip asked for by the program
    kEnded,     // the teaching was ended
    kReplaced,  // a newer question came before an answer
    kBroken,    // an answer the program cannot read
  };
  Kind kind = Kind::kBroken;
  PickedField field;  // kPicked
};

// The requests of the picking script (resources/scripts/field_picking.js),
// and what it answers (as JSON text):
//   Ask: waits for the user's pick; the answer is one of
//        {"picked":{"selector":…,"kind":"id"|"name"|"path","element":…}},
//        {"skipped":true}, {"ended":true}, {"replaced":true}. Tab goes on
//        from the field `pickedLast` (a selector of an earlier answer, or
//        empty) finds.
//   Skip: the waiting question is answered "skipped".
//   End: the waiting question is answered "ended".
//   Check: {"matches":[n,…]}: per selector, how many text fields of the page
//        it matches (a selector that matches anything else counts -1).
// With every answer the outline and the page's listeners go: nothing of a
// question stays in the page.
std::string AskRequest(const std::string& pickedLast);
std::string SkipRequest();
std::string EndRequest();
std::string CheckRequest(const std::vector<std::string>& selectors);

PickAnswer ReadPickAnswer(const std::string& text);
// Nullopt when the answer cannot be read or does not have one count per
// selector.
std::optional<std::vector<int>> ReadCheckAnswer(const std::string& text, std::size_t selectors);

// The function body that picks; its argument `request` is one of the
// requests above. While a question waits, the field under the pointer is
// outlined, Tab and Shift+Tab move the outline through the page's text
// fields, a click or Enter picks, Esc skips; clicks and these keys go no
// further into the page. Only the user's own input counts: events the page
// makes up itself are passed over.
const std::string& FieldPickingScript();

}  // namespace quillbay
