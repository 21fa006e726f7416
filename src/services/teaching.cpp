#include "services/teaching.h"

#include <cctype>

#include "services/share_address.h"

namespace quillbay {
namespace {

std::string* SelectorOf(FormSelectors& selectors, InputField text) {
  switch (text) {
    case InputField::kUrl:
      return &selectors.url;
    case InputField::kTitle:
      return &selectors.title;
    case InputField::kDescription:
      return &selectors.description;
    case InputField::kTags:
      break;
  }
  return &selectors.tags;
}

// The length of "http://" or "https://" at the start of a web address; 0
// for any other.
std::size_t WebSchemeLength(std::string_view address) {
  return IsWebAddress(address) ? address.find("://") + 3 : 0;
}

}  // namespace

std::string_view TaughtTextName(InputField text) {
  switch (text) {
    case InputField::kUrl:
      return "адрес записи";
    case InputField::kTitle:
      return "заголовок";
    case InputField::kDescription:
      return "описание";
    case InputField::kTags:
      break;
  }
  return "теги";
}

std::string TeachingQuestion(std::size_t step) {
  const InputField text = kTaughtTexts.at(step);
  return "Шаг " + std::to_string(step + 1) + " из " + std::to_string(kTaughtTexts.size()) +
         ": щёлкните поле, куда вписывать " + std::string(TaughtTextName(text)) +
         ". Tab — следующее поле, Enter — выбрать, Esc — нет такого поля.";
}

std::optional<std::string> RecognitionPrefix(std::string_view address) {
  const std::size_t scheme = WebSchemeLength(address);
  if (!scheme) return std::nullopt;
  const std::size_t end = address.find_first_of("?#", scheme);
  std::string_view kept = address.substr(0, end);
  const std::size_t hostEnd = kept.find('/', scheme);
  if (kept.substr(scheme, hostEnd - scheme).empty()) return std::nullopt;
  std::string prefix(kept);
  // An address with no path still names the site's root page.
  if (hostEnd == std::string_view::npos) prefix += '/';
  return prefix;
}

std::optional<std::string> TeachingAddress(std::string_view typed) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
  while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
  for (const char c : typed)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return std::nullopt;
  // "name:" before anything but a port's digits is a scheme, and only the
  // web's are taken; without one the address is an https one.
  std::size_t letters = 0;
  while (letters < typed.size() &&
         (std::isalnum(static_cast<unsigned char>(typed[letters])) || typed[letters] == '+' ||
          typed[letters] == '.' || typed[letters] == '-'))
    ++letters;
  const bool scheme = letters > 0 && letters + 1 < typed.size() && typed[letters] == ':' &&
                      !std::isdigit(static_cast<unsigned char>(typed[letters + 1]));
  std::string address(typed);
  if (!scheme) address = "https://" + address;
  if (!RecognitionPrefix(address)) return std::nullopt;
  return address;
}

std::string HostOf(std::string_view address) {
  const std::size_t scheme = WebSchemeLength(address);
  if (!scheme) return {};
  std::string_view rest = address.substr(scheme);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
    rest.remove_prefix(at + 1);
  // A port is no part of a name.
  if (const std::size_t colon = rest.rfind(':');
      colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos)
    rest = rest.substr(0, colon);
  return std::string(rest);
}

TeachingRound::TeachingRound(std::string pageAddress) : pageAddress_(std::move(pageAddress)) {}

std::optional<std::size_t> TeachingRound::Step() const {
  if (step_ >= kTaughtTexts.size()) return std::nullopt;
  return step_;
}

bool TeachingRound::Pick(const PickedField& field, InputField* takenBy) {
  if (step_ >= kTaughtTexts.size()) return false;
  for (std::size_t i = 0; i < step_; ++i)
    if (picked_[i] && picked_[i]->selector == field.selector) {
      if (takenBy) *takenBy = kTaughtTexts[i];
      return false;
    }
  picked_[step_] = field;
  ++step_;
  return true;
}

void TeachingRound::Skip() {
  if (step_ < kTaughtTexts.size()) ++step_;
}

const std::optional<PickedField>& TeachingRound::Picked(InputField text) const {
  return picked_[static_cast<std::size_t>(text)];
}

bool TeachingRound::AnyPicked() const {
  for (const auto& picked : picked_)
    if (picked) return true;
  return false;
}

LivingService TeachingRound::Service(std::string id, std::string name, TagStyle tags) const {
  LivingService service;
  service.id = std::move(id);
  service.name = std::move(name);
  // Braces in a query are a page's own, not placeholders of the catalogue.
  for (const char c : pageAddress_)
    service.addPage += c == '{' ? "%7B" : c == '}' ? "%7D" : std::string(1, c);
  service.recognise = RecognitionPrefix(pageAddress_).value_or(pageAddress_);
  for (std::size_t i = 0; i < kTaughtTexts.size(); ++i)
    if (picked_[i]) *SelectorOf(service.selectors, kTaughtTexts[i]) = picked_[i]->selector;
  service.tagStyle = tags;
  return service;
}

}  // namespace quillbay
