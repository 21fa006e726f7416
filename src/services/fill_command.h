#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/browser_host.h"
#include "services/catalogue_service.h"
#include "services/fill_recipes.h"

namespace quillbay {

// The three services whose form spans two pages: true while the service's
// next fill is its second step.
struct StepFlags {
  bool vaauAtSecondStep = false;
  bool lopasAtSecondStep = false;
  bool news2AtSecondStep = false;
};

// What the fill command works with. Every function is called at the moment
// its value is needed, so a navigation reported while a notice is open, or
// text typed meanwhile, is seen by what follows. The command keeps a copy
// while it runs; the browser must outlive the command.
// A form service of the services catalogue, filled after the thirteen when
// its page is on show; `place` is what the fill reports for it (its place in
// the service column, after the thirteen's).
struct FormFillService {
  std::size_t place;
  const CatalogueService* service;
};

struct FillEnvironment {
  BrowserHost& browser;
  std::function<std::string()> currentAddress;
  std::function<std::string(InputField)> fieldText;
  // A modal notice; it returns when the blogger has closed it.
  std::function<void(const std::string& message)> notice;
  std::vector<FormFillService> forms = {};
  // Runs a task from the event loop once the handler now running has
  // returned. The page's answers come within the engine's callbacks, and a
  // notice is no modal loop to run in there: it is shown through this, and
  // what follows it waits until it is closed. None: the notice comes at once.
  std::function<void(std::function<void()> task)> later = {};
};

// Writes the blogger's texts into the form of the service whose page is on
// show. A service's step goes to the page as one script call; the command
// goes on when the page answers, from the event loop, and never waits for
// it. A fill belongs to the page it started on: once another page load or a
// navigation of the program's has come, no further step is sent and a late
// answer is not used.
class FillCommand {
 public:
  // The places of the services whose form the fill completed: every field
  // of the step written (for a form service: every field it names holds its
  // text), and for a two-step service in its second step.
  using Done = std::function<void(const std::vector<std::size_t>& filled)>;

  FillCommand();
  ~FillCommand();
  FillCommand(const FillCommand&) = delete;
  FillCommand& operator=(const FillCommand&) = delete;

  // Starts a fill; `done` is called when it has ended, at once when no
  // service's page is on show. While a fill runs another does not start:
  // returns false and `done` is not called.
  bool Start(FillEnvironment env, Done done);
  bool Running() const { return run_ != nullptr; }

  // The service at catalogue `index` starts again from its first step (its
  // add page was opened afresh); RestartAllSteps does so for every service
  // (a new round).
  void RestartSteps(std::size_t index);
  void RestartAllSteps() { flags_ = {}; }
  // Whether the service at catalogue `index` has done its first step and
  // waits for its second.
  bool BetweenSteps(std::size_t index) const;

  StepFlags& Flags() { return flags_; }
  const StepFlags& Flags() const { return flags_; }

 private:
  struct Run;

  void Continue();
  void Send(std::size_t service, const FillRecipe& recipe);
  void SendForm(const FormFillService& form);
  void OnAnswer(const std::shared_ptr<Run>& run, std::size_t service, const FillRecipe& recipe,
                const PageStepAnswer& answer);
  // The actions of the step after its page actions, from `from` on; then
  // the service counts as filled if `filled`, and the fill goes on.
  struct FollowUp {
    std::size_t service;
    const FillRecipe* recipe;
    const FillStep* step;
    bool blockFailed;
    bool filled;
  };
  void RunFollowUp(const std::shared_ptr<Run>& run, const FollowUp& followUp, std::size_t from);
  // Shows `message` from the event loop; `then` follows when it is closed,
  // unless the fill has ended or the command has gone meanwhile.
  void NoticeThen(const std::shared_ptr<Run>& run, std::string message, std::function<void()> then);
  void Finish();

  StepFlags flags_;
  std::shared_ptr<Run> run_;
  // Gone with the command: an answer or a notice that outlives it stops.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The page operations of a recipe step: its leading page actions, with the
// texts they write read now.
PageStep PageStepOf(const FillStep& step, const std::function<std::string(InputField)>& text);

}  // namespace quillbay
