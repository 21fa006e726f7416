#pragma once
#include <string_view>
#include <vector>

#include "services/tag_rewriting.h"

namespace quillbay {

// The four texts of a post, as the main window's edit fields hold them (in
// this order); a recipe's write names the one it puts into the page.
enum class InputField { kUrl, kTitle, kDescription, kTags };

// The text's name in the program's sentences (notices, the teaching bar's
// questions): "адрес", "заголовок", "описание", "теги".
std::string_view InputFieldName(InputField field);

// One action of a recipe.
struct PageAction {
  enum class Kind { kWrite, kSubmitClick, kDisplay, kNotice, kSetFlag };
  Kind kind;
  std::string_view target = {};         // element id, or the notice's text
  InputField field = InputField::kUrl;  // kWrite: which field's text
  std::string_view display = {};        // kDisplay: the new style.display
  int index = 0;                        // kSubmitClick: which "Submit"
  bool flag = false;                    // kSetFlag: the new value
};

// One press of the fill button on a service. The first `guarded` actions form
// the guarded block: the first failure among them ends the block silently.
// Actions after the block always run.
struct FillStep {
  std::vector<PageAction> actions;
  std::size_t guarded;
};

enum class StepFlag { kNone, kVaau, kLopas, kNews2 };

struct FillRecipe {
  std::string_view id;
  TagRule tags;
  StepFlag flag;    // kNone: single-step, only `first` is used
  FillStep first;   // flag false
  FillStep second;  // flag true
};

// One recipe per catalogue service, under the service's id.
const std::vector<FillRecipe>& FillRecipes();

// The recipe of a service id, or nullptr.
const FillRecipe* FindRecipe(std::string_view serviceId);

}  // namespace quillbay
