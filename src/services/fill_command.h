#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_host.h"
#include "services/fill_recipes.h"

namespace quillbay {

// The second-step flags of the three services whose form spans two pages.
struct StepFlags {
  bool vaauStepTwo = false;
  bool lopasStepTwo = false;
  bool news2StepTwo = false;
};

// What the fill command works with. Every function is called at the moment
// its value is needed, so a navigation reported while a notice is open, or
// text typed meanwhile, is seen by what follows.
struct FillEnvironment {
  BrowserHost& browser;
  std::function<std::string()> currentAddress;
  std::function<std::string(InputField)> fieldText;
  std::function<void(const std::string& message)> notice;
};

// Writes the blogger's texts into the form of the service whose page is on
// show. Runs on the GUI thread; a second press while a script call of the
// first is still waiting is ignored, so one fill never starts inside another.
class FillCommand {
 public:
  // Returns the catalogue indexes of the services whose form this press
  // filled: at least one field written, and for a two-step service in its
  // second step.
  std::vector<std::size_t> Run(const FillEnvironment& env);

  // Asks a running fill to end before its next step: no page action or
  // notice runs after this, and the failure of a step cut short by it (a
  // script call whose wait was abandoned) is not reported. The window asks
  // for this when it is closed while a fill waits for a page.
  void RequestStop() { stopRequested_ = running_; }

  StepFlags& Flags() { return flags_; }
  const StepFlags& Flags() const { return flags_; }
  bool Running() const { return running_; }

 private:
  StepFlags flags_;
  bool running_ = false;
  bool stopRequested_ = false;
};

// The DOM call chains of the three page actions, as the recipes send them.
std::vector<DomStep> ValueWriteChain(std::string_view elementId, const std::string& text);
std::vector<DomStep> SubmitClickChain(int index);
std::vector<DomStep> DisplayChangeChain(std::string_view elementId, std::string_view display);
// The write of a form service: the first element a CSS selector matches.
std::vector<DomStep> SelectorWriteChain(std::string_view selector, const std::string& text);

}  // namespace quillbay
