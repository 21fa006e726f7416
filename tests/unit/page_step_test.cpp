// The step as the page's script reads it, and the problem names it answers
// with.
#include "browser/page_step.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/form_problems.h"

namespace quillbay {
namespace {

TEST(PageStepJson, ATypedTextTravelsAsATypeOperationBesideTheOlderOnes) {
  const PageStep step{
      {{PageOperation::Kind::kWrite, PageTarget::Id("url"), "a"},
       {PageOperation::Kind::kType, PageTarget::Selector("#t"), "Ё \"</script>\"\n"},
       {PageOperation::Kind::kDisplay, PageTarget::Id("tags"), "block"},
       {PageOperation::Kind::kClick, PageTarget::Named("Submit", 1), {}},
       {PageOperation::Kind::kType, PageTarget::Named("body", 0), ""}}};
  EXPECT_EQ(PageStepJson(step),
            R"({"ops":[{"op":"write","target":{"id":"url"},"text":"a"},)"
            R"({"op":"type","target":{"selector":"#t"},"text":"Ё \"\u003c/script\u003e\"\n"},)"
            R"({"op":"display","target":{"id":"tags"},"text":"block"},)"
            R"({"op":"click","target":{"name":"Submit","index":1}},)"
            R"({"op":"type","target":{"name":"body","index":0},"text":""}]})");
  // What the page's parser makes of it: the text exactly.
  const auto parsed = nlohmann::json::parse(PageStepJson(step));
  EXPECT_EQ(parsed["ops"][1]["text"], "Ё \"</script>\"\n");
}

TEST(PageStepJson, TheProblemNamesOfTheStepScriptAreKnownAndNoOthers) {
  using Kind = PageProblem::Kind;
  const std::pair<const char*, std::optional<Kind>> names[] = {
      {"disabled", Kind::kDisabled},
      {"read-only", Kind::kReadOnly},
      {"not-text", Kind::kNotText},
      {"reset", Kind::kReset},
      {"Reset", std::nullopt},
      {"readonly", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, kind] : names) EXPECT_EQ(PageProblemKindNamed(name), kind) << name;
  // Every name the script can answer with is one of them.
  for (const char* name : {"\"disabled\"", "\"read-only\"", "\"not-text\"", "\"reset\""})
    EXPECT_NE(std::string(kPageStepScript).find(name), std::string::npos) << name;
}

TEST(FormFillReport, AServiceIsFilledWhenOneFieldHoldsItsText) {
  using Kind = PageProblem::Kind;
  const std::vector<InputField> fields = {InputField::kUrl, InputField::kTitle, InputField::kTags};
  struct Case {
    const char* what;
    std::size_t done;
    std::vector<PageProblem> problems;
    bool anyHeld;
    std::vector<FieldProblem> named;
  };
  const Case cases[] = {
      {"all held", 3, {}, true, {}},
      {"one reset", 3, {{1, Kind::kReset}}, true, {{InputField::kTitle, Kind::kReset}}},
      {"none held",
       3,
       {{0, Kind::kDisabled}, {1, Kind::kReadOnly}, {2, Kind::kReset}},
       false,
       {{InputField::kUrl, Kind::kDisabled},
        {InputField::kTitle, Kind::kReadOnly},
        {InputField::kTags, Kind::kReset}}},
      // The title's field is missing: the step ended there.
      {"refused, then missing",
       1,
       {{0, Kind::kNotText}},
       false,
       {{InputField::kUrl, Kind::kNotText}}},
      {"held, then missing", 1, {}, true, {}},
      {"nothing found", 0, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageStepAnswer answer;
    answer.done = c.done;
    answer.problems = c.problems;
    const FormFillReport report = ReportOfFormStep(fields, answer);
    EXPECT_EQ(report.anyHeld, c.anyHeld);
    EXPECT_EQ(report.problems, c.named);
  }
  EXPECT_FALSE(ReportOfFormStep(fields, PageStepAnswer::Dropped()).anyHeld);
  EXPECT_EQ(FormProblemsNotice("Блог", {true, {}}), "");
}

}  // namespace
}  // namespace quillbay
