#include "services/fill_command.h"

#include <optional>
#include <utility>

#include "services/bookmark_services.h"
#include "services/form_fill.h"
#include "services/form_problems.h"

namespace quillbay {
namespace {

bool* FlagOf(StepFlags& flags, StepFlag which) {
  switch (which) {
    case StepFlag::kVaau:
      return &flags.vaauAtSecondStep;
    case StepFlag::kLopas:
      return &flags.lopasAtSecondStep;
    case StepFlag::kNews2:
      return &flags.news2AtSecondStep;
    case StepFlag::kNone:
      break;
  }
  return nullptr;
}

bool IsPageAction(const PageAction& action) {
  return action.kind == PageAction::Kind::kWrite || action.kind == PageAction::Kind::kSubmitClick ||
         action.kind == PageAction::Kind::kDisplay;
}

std::size_t PageActionCount(const FillStep& step) {
  std::size_t n = 0;
  while (n < step.actions.size() && IsPageAction(step.actions[n])) ++n;
  return n;
}

}  // namespace

PageStep PageStepOf(const FillStep& step, const std::function<std::string(InputField)>& text) {
  PageStep page;
  for (std::size_t i = 0; i < PageActionCount(step); ++i) {
    const PageAction& action = step.actions[i];
    switch (action.kind) {
      case PageAction::Kind::kWrite:
        page.operations.push_back({PageOperation::Kind::kWrite,
                                   PageTarget::Id(std::string(action.target)), text(action.field)});
        break;
      case PageAction::Kind::kSubmitClick:
        page.operations.push_back(
            {PageOperation::Kind::kClick, PageTarget::Named("Submit", action.index), {}});
        break;
      default:
        page.operations.push_back({PageOperation::Kind::kDisplay,
                                   PageTarget::Id(std::string(action.target)),
                                   std::string(action.display)});
        break;
    }
  }
  return page;
}

struct FillCommand::Run {
  FillEnvironment env;
  Done done;
  std::uint64_t page;    // the page the fill belongs to
  std::size_t next = 0;  // the next service to test, in catalogue order
  std::vector<std::size_t> filled;
  std::size_t nextForm = 0;  // then the next form service
};

FillCommand::FillCommand() = default;
FillCommand::~FillCommand() = default;

bool FillCommand::Start(FillEnvironment env, Done done) {
  if (run_) return false;
  const std::uint64_t page = env.browser.PageSerial();
  run_ = std::make_shared<Run>(Run{std::move(env), std::move(done), page, 0, {}, 0});
  Continue();
  return true;
}

void FillCommand::Continue() {
  const auto& catalogue = BookmarkServices();
  while (run_->next < catalogue.size()) {
    const std::size_t i = run_->next++;
    // Another page came meanwhile (while a notice was open, say): nothing of
    // this fill reaches it.
    if (run_->env.browser.PageSerial() != run_->page) break;
    // Read afresh for every service, as the page may have changed its own
    // address.
    const std::string address = run_->env.currentAddress();
    const FillRecipe* recipe = FindRecipe(catalogue[i].id);
    if (recipe && MatchesService(catalogue[i], address)) {
      Send(i, *recipe);
      return;
    }
  }
  // The forms of the services catalogue come after the thirteen, the same
  // way: one step each, bound to the same page.
  while (run_->next >= catalogue.size() && run_->nextForm < run_->env.forms.size() &&
         run_->env.browser.PageSerial() == run_->page) {
    const FormFillService form = run_->env.forms[run_->nextForm++];
    if (IsFormPage(*form.service, run_->env.currentAddress())) {
      SendForm(form);
      return;
    }
  }
  Finish();
}

void FillCommand::SendForm(const FormFillService& form) {
  const auto text = run_->env.fieldText;
  const PostTexts texts{text(InputField::kUrl), text(InputField::kTitle),
                        text(InputField::kDescription), text(InputField::kTags)};
  // Today's pages keep their own copy of each field and take only what is
  // typed; the thirteen's pages are older and keep their plain writes.
  PageStep step;
  std::vector<InputField> fields;
  for (const FormWrite& write : FormWrites(*form.service, texts)) {
    step.operations.push_back(
        {PageOperation::Kind::kType, PageTarget::Selector(write.selector), write.text});
    fields.push_back(write.field);
  }
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<Run> run = run_;
  const std::size_t place = form.place;
  const std::string name = form.service->name;
  run_->env.browser.RunPageStep(
      step, [this, alive, run, place, name, fields](const PageStepAnswer& answer) {
        const std::shared_ptr<Run> current = run.lock();
        if (alive.expired() || !current || current != run_) return;
        if (answer.dropped) {
          Finish();
          return;
        }
        // Filled only when every field it names holds its text; whatever
        // failed is named in one notice.
        const FormFillReport report = ReportOfFormStep(fields, answer);
        if (report.AllHeld()) {
          current->filled.push_back(place);
          Continue();
          return;
        }
        NoticeThen(current, FormProblemsNotice(name, report), [this] { Continue(); });
      });
}

void FillCommand::Send(std::size_t service, const FillRecipe& recipe) {
  const bool* flag = FlagOf(flags_, recipe.flag);
  const FillStep& step = (flag && *flag) ? recipe.second : recipe.first;
  // Services that want their tags rewritten read the field once, at the
  // start of the recipe.
  std::optional<std::string> tags;
  if (recipe.tags != TagRule::kNone)
    tags = RewriteTags(recipe.tags, run_->env.fieldText(InputField::kTags));
  const auto text = [&](InputField field) {
    return field == InputField::kTags && tags ? *tags : run_->env.fieldText(field);
  };
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<Run> run = run_;
  run_->env.browser.RunPageStep(PageStepOf(step, text),
                                [this, alive, run, service, &recipe](const PageStepAnswer& answer) {
                                  const std::shared_ptr<Run> current = run.lock();
                                  if (alive.expired() || !current || current != run_) return;
                                  OnAnswer(current, service, recipe, answer);
                                });
}

void FillCommand::OnAnswer(const std::shared_ptr<Run>& run, std::size_t service,
                           const FillRecipe& recipe, const PageStepAnswer& answer) {
  if (answer.dropped) {
    Finish();
    return;
  }
  bool* flag = FlagOf(flags_, recipe.flag);
  const bool lastStep = !flag || *flag;
  const FillStep& step = lastStep && flag ? recipe.second : recipe.first;
  const std::size_t pageActions = PageActionCount(step);
  // The first failure in the guarded block ends it silently; what was
  // written stays written, and the actions after the block still run.
  const bool blockFailed = answer.done < pageActions;
  bool writes = false;
  for (std::size_t i = 0; i < pageActions; ++i)
    writes = writes || step.actions[i].kind == PageAction::Kind::kWrite;
  // Filled when every field of the last step was written.
  const bool filled = lastStep && writes && !blockFailed;
  RunFollowUp(run, {service, &recipe, &step, blockFailed, filled}, pageActions);
}

void FillCommand::RunFollowUp(const std::shared_ptr<Run>& run, const FollowUp& followUp,
                              std::size_t from) {
  const FillStep& step = *followUp.step;
  bool* flag = FlagOf(flags_, followUp.recipe->flag);
  for (std::size_t i = from; i < step.actions.size(); ++i) {
    if (followUp.blockFailed && i < step.guarded) continue;
    const PageAction& action = step.actions[i];
    if (action.kind == PageAction::Kind::kNotice) {
      // What follows the notice (the flag) waits until it is closed.
      NoticeThen(run, std::string(action.target),
                 [this, run, followUp, i] { RunFollowUp(run, followUp, i + 1); });
      return;
    }
    if (action.kind == PageAction::Kind::kSetFlag && flag) *flag = action.flag;
  }
  if (followUp.filled) run->filled.push_back(followUp.service);
  Continue();
}

void FillCommand::NoticeThen(const std::shared_ptr<Run>& run, std::string message,
                             std::function<void()> then) {
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<Run> weakRun = run;
  auto show = [this, alive, weakRun, message = std::move(message), then = std::move(then)] {
    const std::shared_ptr<Run> current = weakRun.lock();
    if (alive.expired() || !current || current != run_) return;
    current->env.notice(message);
    // Events are handled while a notice is open: the window may have gone,
    // and with it the command.
    if (alive.expired() || current != run_) return;
    then();
  };
  if (run->env.later)
    run->env.later(std::move(show));
  else
    show();
}

void FillCommand::Finish() {
  const std::shared_ptr<Run> run = std::exchange(run_, nullptr);
  if (run->done) run->done(run->filled);
}

void FillCommand::RestartSteps(std::size_t index) {
  const FillRecipe* recipe = FindRecipe(BookmarkServices().at(index).id);
  if (bool* flag = recipe ? FlagOf(flags_, recipe->flag) : nullptr) *flag = false;
}

bool FillCommand::BetweenSteps(std::size_t index) const {
  const FillRecipe* recipe = FindRecipe(BookmarkServices().at(index).id);
  if (!recipe) return false;
  const bool* flag = FlagOf(const_cast<StepFlags&>(flags_), recipe->flag);
  return flag && *flag;
}

}  // namespace quillbay
