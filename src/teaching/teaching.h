#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/field_picking.h"
#include "services/catalogue_service.h"
#include "services/fill_recipes.h"

// Teaching the program a form service: the blogger shows, text by text, the
// field of the page's form that takes it; the fields found become a form
// service of the user's services catalogue.
namespace quillbay {

// What is asked, in order.
inline constexpr std::array<InputField, 4> kTaughtTexts = {
    InputField::kUrl, InputField::kTitle, InputField::kDescription, InputField::kTags};

// The question of the teaching bar for the text at `step` (from 0).
std::string TeachingQuestion(std::size_t step);

// The address a service's pages begin with: scheme, host (and port) and the
// folder of `address`'s path, up to and with its last "/"
// ("https://blog.example/wp-admin/post-new.php" gives
// "https://blog.example/wp-admin/", "https://forum.example/new" gives
// "https://forum.example/"), so that the editor's other pages (an entry's
// "/edit/12" beside "/new") are the service's too. Nullopt when `address` is
// not an http or https address with a host.
std::optional<std::string> RecognitionPrefix(std::string_view address);

// One parameter of a page address's query, as the address writes it.
struct QueryParameter {
  std::string text;  // "name=value", still percent-encoded
  bool token;        // looks like a one-time or secret value (see LooksLikeToken)
};

// The parameters of `address`'s query, in order; none without a query.
std::vector<QueryParameter> QueryParameters(std::string_view address);

// Whether a query parameter looks like something that must not be kept in a
// file and used again: a nonce, a token, a session id, a signature (by its
// name), or a long run of hex digits or of base64 (by its value).
bool LooksLikeToken(std::string_view name, std::string_view value);

// `address` without its fragment and with only the query parameters whose
// entry in `kept` is true (by their order in the query); no "?" when none is.
std::string AddressKeeping(std::string_view address, const std::vector<bool>& kept);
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

  // The page address's query parameters, and which of them the service's add
  // page keeps: at first every one but those that look like tokens.
  const std::vector<QueryParameter>& Parameters() const { return parameters_; }
  bool ParameterKept(std::size_t index) const { return kept_.at(index); }
  void KeepParameter(std::size_t index, bool keep) { kept_.at(index) = keep; }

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

  // The form service as it will be saved: the page's address with the kept
  // parameters alone as its add page, the page's folder as the prefix that
  // recognises it.
  CatalogueService Service(std::string id, std::string name, TagStyle tags) const;

 private:
  std::string pageAddress_;
  std::vector<QueryParameter> parameters_;
  std::vector<bool> kept_;
  std::size_t step_ = 0;
  std::array<std::optional<PickedField>, 4> picked_;
};

}  // namespace quillbay
