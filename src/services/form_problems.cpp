#include "services/form_problems.h"

#include <algorithm>

namespace quillbay {
namespace {

const char* Reason(PageProblem::Kind kind) {
  switch (kind) {
    case PageProblem::Kind::kDisabled:
      return "поле недоступно";
    case PageProblem::Kind::kReadOnly:
      return "поле только для чтения";
    case PageProblem::Kind::kNotText:
      return "не текстовое поле";
    case PageProblem::Kind::kMissing:
      return "поле не найдено";
    case PageProblem::Kind::kBadSelector:
      return "селектор поля неверен";
    case PageProblem::Kind::kFailed:
      return "страница не дала вписать текст";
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
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto problem = std::find_if(answer.problems.begin(), answer.problems.end(),
                                      [i](const PageProblem& p) { return p.operation == i; });
    if (problem != answer.problems.end())
      report.problems.push_back({fields[i], problem->kind});
    else if (i >= answer.done)
      report.problems.push_back({fields[i], PageProblem::Kind::kFailed});
    else
      report.anyHeld = true;
  }
  return report;
}

std::string FormProblemsNotice(std::string_view service, const FormFillReport& report) {
  if (report.problems.empty()) return {};
  std::string notice = "«" + std::string(service) + "» " +
                       (report.anyHeld ? "заполнен не полностью: " : "не заполнен: ");
  for (std::size_t i = 0; i < report.problems.size(); ++i) {
    if (i) notice += "; ";
    notice += std::string(InputFieldName(report.problems[i].field)) + " — " +
              Reason(report.problems[i].kind);
  }
  return notice + ".";
}

}  // namespace quillbay
