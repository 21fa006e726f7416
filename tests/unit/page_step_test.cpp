// The step as the page's script reads it, and the problem names it answers
// with.
#include "browser/page_step.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/form_problems.h"

namespace quillbay {
namespace {

TEST(PageStepJson, ATypedTextTravelsAsATypeOperationBesideTheOlderOnes) {
  const std::string typed = "Ё \"</script>\"\n\\u0041 ${x}";
  const PageStep step{{{PageOperation::Kind::kWrite, PageTarget::Id("url"), "a"},
                       {PageOperation::Kind::kType, PageTarget::Selector("#t"), typed},
                       {PageOperation::Kind::kDisplay, PageTarget::Id("tags"), "block"},
                       {PageOperation::Kind::kClick, PageTarget::Named("Submit", 1), {}},
                       {PageOperation::Kind::kType, PageTarget::Named("body", 0), ""}}};
  // What the page's JSON.parse makes of it, value by value: every text comes
  // back exactly, a click carries none.
  const nlohmann::json expected = {
      {"ops",
       {{{"op", "write"}, {"target", {{"id", "url"}}}, {"text", "a"}},
        {{"op", "type"}, {"target", {{"selector", "#t"}}}, {"text", typed}},
        {{"op", "display"}, {"target", {{"id", "tags"}}}, {"text", "block"}},
        {{"op", "click"}, {"target", {{"name", "Submit"}, {"index", 1}}}},
        {{"op", "type"}, {"target", {{"name", "body"}, {"index", 0}}}, {"text", ""}}}}};
  EXPECT_EQ(nlohmann::json::parse(PageStepJson(step)), expected);
  EXPECT_EQ(nlohmann::json::parse(PageStepJson({})),
            nlohmann::json({{"ops", nlohmann::json::array()}}));
}

// The names the step script answers with are read by the browser host; that
// the script answers with these, for the fields of each kind, the engine
// tests show (TypingInEngineTest).
TEST(PageStepJson, TheProblemNamesOfTheStepScriptAreKnownAndNoOthers) {
  using Kind = PageProblem::Kind;
  const std::pair<const char*, std::optional<Kind>> names[] = {
      {"disabled", Kind::kDisabled}, {"read-only", Kind::kReadOnly},
      {"not-text", Kind::kNotText},  {"reset", Kind::kReset},
      {"missing", Kind::kMissing},   {"bad-selector", Kind::kBadSelector},
      {"failed", Kind::kFailed},     {"Reset", std::nullopt},
      {"readonly", std::nullopt},    {"", std::nullopt},
  };
  for (const auto& [name, kind] : names) EXPECT_EQ(PageProblemKindNamed(name), kind) << name;
}

TEST(FormFillReport, AServiceIsFilledWhenEveryFieldHoldsItsText) {
  using Kind = PageProblem::Kind;
  const std::vector<InputField> fields = {InputField::kUrl, InputField::kTitle, InputField::kTags};
  struct Case {
    const char* what;
    std::size_t done;
    std::vector<PageProblem> problems;
    bool anyHeld;
    std::vector<FieldProblem> named;  // none: every field holds its text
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
      {"missing", 3, {{1, Kind::kMissing}}, true, {{InputField::kTitle, Kind::kMissing}}},
      {"a broken selector",
       3,
       {{0, Kind::kBadSelector}},
       true,
       {{InputField::kUrl, Kind::kBadSelector}}},
      {"refused, then missing",
       3,
       {{0, Kind::kNotText}, {1, Kind::kMissing}},
       true,
       {{InputField::kUrl, Kind::kNotText}, {InputField::kTitle, Kind::kMissing}}},
      // The step ended early (the page threw, or its answer said nothing):
      // the fields it never reached did not get their texts.
      {"held, then the step ended",
       1,
       {},
       true,
       {{InputField::kTitle, Kind::kFailed}, {InputField::kTags, Kind::kFailed}}},
      {"nothing done",
       0,
       {},
       false,
       {{InputField::kUrl, Kind::kFailed},
        {InputField::kTitle, Kind::kFailed},
        {InputField::kTags, Kind::kFailed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageStepAnswer answer;
    answer.done = c.done;
    answer.problems = c.problems;
    const FormFillReport report = ReportOfFormStep(fields, answer);
    EXPECT_EQ(report.anyHeld, c.anyHeld);
    EXPECT_EQ(report.problems, c.named);
    EXPECT_EQ(report.AllHeld(), c.named.empty());
  }
  EXPECT_FALSE(ReportOfFormStep(fields, PageStepAnswer::Dropped()).anyHeld);
  EXPECT_EQ(FormProblemsNotice("Блог", {true, {}}), "");
  // What the notice says of each.
  EXPECT_EQ(FormProblemsNotice("Блог", {true,
                                        {{InputField::kUrl, Kind::kMissing},
                                         {InputField::kTitle, Kind::kBadSelector},
                                         {InputField::kTags, Kind::kFailed}}}),
            "«Блог» заполнен не полностью: адрес — поле не найдено; заголовок — селектор поля "
            "неверен; теги — страница не дала вписать текст.");
}

}  // namespace
}  // namespace quillbay
