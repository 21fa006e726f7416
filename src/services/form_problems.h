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
  bool anyHeld = false;  // at least one field holds its text: the service is filled
  std::vector<FieldProblem> problems;
};

// The report of a step whose operation i typed the text of fields[i].
FormFillReport ReportOfFormStep(const std::vector<InputField>& fields,
                                const PageStepAnswer& answer);

// The notice that names the fields of `service` that did not get their
// texts, and why; empty when there are none.
std::string FormProblemsNotice(std::string_view service, const FormFillReport& report);

}  // namespace quillbay
