#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "browser/field_picking.h"
#include "services/fill_recipes.h"
#include "services/living_service.h"

// Teaching the program a form service: the blogger shows, text by text, the
// field of the page's form that takes it; the fields found become a form
// service of the user's services catalogue.
namespace quillbay {

// What is asked, in order.
inline constexpr std::array<InputField, 4> kTaughtTexts = {
    InputField::kUrl, InputField::kTitle, InputField::kDescription, InputField::kTags};

// The text's name in the program's sentences: "адрес записи", "заголовок"…
std::string_view TaughtTextName(InputField text);

// The question of the teaching bar for the text at `step` (from 0).
std::string TeachingQuestion(std::size_t step);

// The address a service's pages begin with: scheme, host (and port) and path
// of `address`, without its query and fragment. Nullopt when `address` is
// not an http or https address with a host.
std::optional<std::string> RecognitionPrefix(std::string_view address);
// The address the blogger typed for a page to teach on, as the view takes
// it: blanks around it dropped, "https://" put before an address without a
// scheme. Nullopt when it is no http or https address with a host (or holds
// blanks or control characters).
std::optional<std::string> TeachingAddress(std::string_view typed);

// The host of an http or https address ("" when there is none), as the
// service's name to begin with.
std::string HostOf(std::string_view address);

// One teaching, from the first question to the fields found.
class TeachingRound {
 public:
  explicit TeachingRound(std::string pageAddress);

  const std::string& PageAddress() const { return pageAddress_; }
  // The step now asked for; nullopt once every text has been asked.
  std::optional<std::size_t> Step() const;

  // The field for the text now asked for. False, and the question stays,
  // when the field was picked for another text already (named by
  // `takenBy`).
  bool Pick(const PickedField& field, InputField* takenBy = nullptr);
  // The page has no field for the text now asked for.
  void Skip();

  const std::optional<PickedField>& Picked(InputField text) const;
  bool AnyPicked() const;

  // The form service as it will be saved: the page as its add page, the
  // page's address without query as the prefix that recognises it.
  LivingService Service(std::string id, std::string name, TagStyle tags) const;

 private:
  std::string pageAddress_;
  std::size_t step_ = 0;
  std::array<std::optional<PickedField>, 4> picked_;
};

}  // namespace quillbay
