#include "services/form_problems.h"

#include <algorithm>

namespace quillbay {
namespace {

const char* FieldName(InputField field) {
  switch (field) {
    case InputField::kUrl:
      return "адрес";
    case InputField::kTitle:
      return "заголовок";
    case InputField::kDescription:
      return "описание";
    case InputField::kTags:
      break;
  }
  return "теги";
}

const char* Reason(PageProblem::Kind kind) {
  switch (kind) {
    case PageProblem::Kind::kDisabled:
      return "поле недоступно";
    case PageProblem::Kind::kReadOnly:
      return "поле только для чтения";
    case PageProblem::Kind::kNotText:
      return "не текстовое поле";
    case PageProblem::Kind::kReset:
      break;
  }
  return "страница стёрла текст";
}

}  // namespace

FormFillReport ReportOfFormStep(const std::vector<InputField>& fields,
                                const PageStepAnswer& answer) {
  FormFillReport report;
  if (answer.dropped) return report;
  for (const PageProblem& problem : answer.problems)
    if (problem.operation < fields.size())
      report.problems.push_back({fields[problem.operation], problem.kind});
  for (std::size_t i = 0; i < answer.done && i < fields.size(); ++i) {
    const bool troubled = std::any_of(answer.problems.begin(), answer.problems.end(),
                                      [i](const PageProblem& p) { return p.operation == i; });
    report.anyHeld = report.anyHeld || !troubled;
  }
  return report;
}

std::string FormProblemsNotice(std::string_view service, const FormFillReport& report) {
  if (report.problems.empty()) return {};
  std::string notice = "«" + std::string(service) + "» " +
                       (report.anyHeld ? "заполнен не полностью: " : "не заполнен: ");
  for (std::size_t i = 0; i < report.problems.size(); ++i) {
    if (i) notice += "; ";
    notice +=
        std::string(FieldName(report.problems[i].field)) + " — " + Reason(report.problems[i].kind);
  }
  return notice + ".";
}

}  // namespace quillbay
