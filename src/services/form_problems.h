#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "browser/page_step.h"
#include "services/fill_recipes.h"

namespace quillbay {

// A field of a form service's page that did not get its text, and why.
struct FieldProblem {
  InputField field;
  PageProblem::Kind kind;

  bool operator==(const FieldProblem&) const = default;
};

// What became of a form service's typed texts.
struct FormFillReport {
  bool anyHeld = false;  // at least one field holds its text
  std::vector<FieldProblem> problems;

  // Every field the service names holds its text: the service is filled.
  bool AllHeld() const { return problems.empty(); }
};

// The report of a step whose operation i typed the text of fields[i]. A
// field the step never reached (the page failed it, or gave no answer that
// says) did not get its text either. A dropped step reports nothing: nothing
// is known of it.
FormFillReport ReportOfFormStep(const std::vector<InputField>& fields,
                                const PageStepAnswer& answer);

// The notice that names the fields of `service` that did not get their
// texts, and why; empty when there are none.
std::string FormProblemsNotice(std::string_view service, const FormFillReport& report);

}  // namespace quillbay
