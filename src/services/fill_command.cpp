#include "services/fill_command.h"

#include <optional>

#include "services/fill_recipes.h"
#include "services/service_catalogue.h"

namespace quillbay {
namespace {

bool* FlagOf(StepFlags& flags, StepFlag which) {
  switch (which) {
    case StepFlag::kVaau:
      return &flags.vaauStepTwo;
    case StepFlag::kLopas:
      return &flags.lopasStepTwo;
    case StepFlag::kNews2:
      return &flags.news2StepTwo;
    case StepFlag::kNone:
      break;
  }
  return nullptr;
}

// Clears the running mark however the command ends.
class RunningMark {
 public:
  explicit RunningMark(bool& running) : running_(running) { running_ = true; }
  ~RunningMark() { running_ = false; }

 private:
  bool& running_;
};

class RecipeRunner {
 public:
  RecipeRunner(const FillEnvironment& env, StepFlags& flags, const bool& stop)
      : env_(env), flags_(flags), stop_(stop) {}

  // True when the form is filled: the step wrote a field and was the
  // recipe's last.
  bool Run(const FillRecipe& recipe) {
    bool* flag = FlagOf(flags_, recipe.flag);
    const bool lastStep = !flag || *flag;
    const FillStep& step = (flag && *flag) ? recipe.second : recipe.first;
    try {
      // Services that want their tags rewritten read the field once, at the
      // start of the recipe.
      if (recipe.tags != TagRule::kNone)
        rewrittenTags_ = RewriteTags(recipe.tags, env_.fieldText(InputField::kTags));
      for (std::size_t i = 0; i < step.guarded && !stop_; ++i) Perform(step.actions[i], flag);
    } catch (const std::exception&) {
      // A missing element or a rejected call ends the block silently; what
      // was written stays written.
    }
    for (std::size_t i = step.guarded; i < step.actions.size() && !stop_; ++i)
      Perform(step.actions[i], flag);
    return lastStep && written_ > 0;
  }

 private:
  void Perform(const PageAction& action, bool* flag) {
    switch (action.kind) {
      case PageAction::Kind::kWrite:
        env_.browser.InvokeDom(ValueWriteChain(action.target, TextOf(action.field)));
        ++written_;
        break;
      case PageAction::Kind::kSubmitClick:
        env_.browser.InvokeDom(SubmitClickChain(action.index));
        break;
      case PageAction::Kind::kDisplay:
        env_.browser.InvokeDom(DisplayChangeChain(action.target, action.display));
        break;
      case PageAction::Kind::kNotice:
        env_.notice(std::string(action.target));
        break;
      case PageAction::Kind::kSetFlag:
        if (flag) *flag = action.flag;
        break;
    }
  }

  std::string TextOf(InputField field) {
    if (field == InputField::kTags && rewrittenTags_) return *rewrittenTags_;
    return env_.fieldText(field);
  }

  const FillEnvironment& env_;
  StepFlags& flags_;
  const bool& stop_;
  std::optional<std::string> rewrittenTags_;
  int written_ = 0;
};

}  // namespace

std::vector<DomStep> ValueWriteChain(std::string_view elementId, const std::string& text) {
  return {{DomStep::Kind::kGet, "document", {}},
          {DomStep::Kind::kCall, "getElementById", {std::string(elementId)}},
          {DomStep::Kind::kPut, "value", {text}}};
}

std::vector<DomStep> SubmitClickChain(int index) {
  return {{DomStep::Kind::kGet, "document", {}},
          {DomStep::Kind::kCall, "getelementsbyname", {std::string("Submit")}},
          {DomStep::Kind::kCall, "item", {static_cast<std::int32_t>(index)}},
          {DomStep::Kind::kCall, "Click", {}}};
}

std::vector<DomStep> DisplayChangeChain(std::string_view elementId, std::string_view display) {
  return {{DomStep::Kind::kGet, "document", {}},
          {DomStep::Kind::kCall, "getElementById", {std::string(elementId)}},
          {DomStep::Kind::kGet, "style", {}},
          {DomStep::Kind::kPut, "display", {std::string(display)}}};
}

std::vector<DomStep> SelectorWriteChain(std::string_view selector, const std::string& text) {
  return {{DomStep::Kind::kGet, "document", {}},
          {DomStep::Kind::kCall, "querySelector", {std::string(selector)}},
          {DomStep::Kind::kPut, "value", {text}}};
}

std::vector<std::size_t> FillCommand::Run(const FillEnvironment& env) {
  std::vector<std::size_t> filled;
  if (running_) return filled;
  RunningMark mark(running_);
  stopRequested_ = false;
  const auto& catalogue = ServiceCatalogue();
  try {
    for (std::size_t i = 0; i < catalogue.size() && !stopRequested_; ++i) {
      // Read afresh for every service: a navigation reported meanwhile (after
      // a submit click, or while a notice is open) counts for the services
      // after.
      const std::string address = env.currentAddress();
      const FillRecipe* recipe = FindRecipe(catalogue[i].id);
      if (recipe && MatchesService(catalogue[i], address) &&
          RecipeRunner(env, flags_, stopRequested_).Run(*recipe))
        filled.push_back(i);
    }
  } catch (...) {
    if (!stopRequested_) throw;
  }
  return filled;
}

}  // namespace quillbay
