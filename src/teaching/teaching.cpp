#include "teaching/teaching.h"

#include <algorithm>
#include <cctype>
#include <utility>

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

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// Where the query of `address` begins (after its "?") and ends (at its "#"
// or the end); npos when it has none.
std::pair<std::size_t, std::size_t> QueryRange(std::string_view address) {
  const std::size_t fragment = address.find('#');
  const std::size_t mark = address.substr(0, fragment).find('?');
  if (mark == std::string_view::npos) return {std::string_view::npos, std::string_view::npos};
  return {mark + 1, std::min(fragment, address.size())};
}

std::vector<std::string_view> QueryPieces(std::string_view query) {
  std::vector<std::string_view> pieces;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    if (!piece.empty()) pieces.push_back(piece);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return pieces;
}

// Names that carry secrets or one-time values whatever their value looks like.
bool TokenName(std::string name) {
  name = Lowered(name);
  while (!name.empty() && (name.front() == '_' || name.front() == '-')) name.erase(0, 1);
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0) name.resize(name.size() - 2);
  static constexpr std::string_view kWhole[] = {"sid",   "sig", "key",  "code",
                                                "state", "ts",  "auth", "hash"};
  static constexpr std::string_view kParts[] = {
      "nonce", "token",     "csrf",   "xsrf",    "session", "sessid", "secret",
      "oauth", "signature", "apikey", "api_key", "passw",   "ticket"};
  for (std::string_view whole : kWhole)
    if (name == whole) return true;
  for (std::string_view part : kParts)
    if (name.find(part) != std::string::npos) return true;
  return false;
}

// A value too random to be anything but a key: 16 or more hex digits (a
// UUID's dashes allowed), or 24 or more characters of base64 with letters
// and digits mixed.
bool TokenValue(std::string_view value) {
  std::size_t hex = 0, letters = 0, digits = 0;
  bool onlyHex = true, onlyBase64 = true;
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isxdigit(u)) ++hex;
    if (std::isalpha(u)) ++letters;
    if (std::isdigit(u)) ++digits;
    if (!std::isxdigit(u) && c != '-') onlyHex = false;
    if (!std::isalnum(u) && c != '-' && c != '_' && c != '+' && c != '/' && c != '=' && c != '%' &&
        c != '.')
      onlyBase64 = false;
  }
  if (onlyHex && hex >= 16) return true;
  return onlyBase64 && value.size() >= 24 && letters > 0 && digits > 0;
}

}  // namespace

std::string TeachingQuestion(std::size_t step) {
  const InputField text = kTaughtTexts.at(step);
  return "Шаг " + std::to_string(step + 1) + " из " + std::to_string(kTaughtTexts.size()) +
         ": щёлкните поле, куда вписывать " + std::string(InputFieldName(text)) +
         ". Tab — следующее поле, Enter — выбрать, Esc — нет такого поля.";
}

std::optional<std::string> RecognitionPrefix(std::string_view address) {
  const std::size_t scheme = WebSchemeLength(address);
  if (!scheme) return std::nullopt;
  const std::size_t end = address.find_first_of("?#", scheme);
  std::string_view kept = address.substr(0, end);
  const std::size_t hostEnd = kept.find('/', scheme);
  if (kept.substr(scheme, hostEnd - scheme).empty()) return std::nullopt;
  // An address with no path still names the site's root.
  if (hostEnd == std::string_view::npos) return std::string(kept) + '/';
  return std::string(kept.substr(0, kept.rfind('/') + 1));
}

std::vector<QueryParameter> QueryParameters(std::string_view address) {
  std::vector<QueryParameter> parameters;
  const auto [begin, end] = QueryRange(address);
  if (begin == std::string_view::npos) return parameters;
  for (std::string_view piece : QueryPieces(address.substr(begin, end - begin))) {
    const std::size_t equals = piece.find('=');
    const std::string_view name = piece.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
    parameters.push_back({std::string(piece), LooksLikeToken(name, value)});
  }
  return parameters;
}

bool LooksLikeToken(std::string_view name, std::string_view value) {
  return TokenName(std::string(name)) || TokenValue(value);
}

std::string AddressKeeping(std::string_view address, const std::vector<bool>& kept) {
  const auto [begin, end] = QueryRange(address);
  const std::string_view withoutFragment = address.substr(0, address.find('#'));
  if (begin == std::string_view::npos) return std::string(withoutFragment);
  std::string result(address.substr(0, begin - 1));
  const std::vector<std::string_view> pieces = QueryPieces(address.substr(begin, end - begin));
  char separator = '?';
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i >= kept.size() || !kept[i]) continue;
    result += separator;
    result += pieces[i];
    separator = '&';
  }
  return result;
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

TeachingRound::TeachingRound(std::string pageAddress)
    : pageAddress_(std::move(pageAddress)), parameters_(QueryParameters(pageAddress_)) {
  for (const QueryParameter& parameter : parameters_) kept_.push_back(!parameter.token);
}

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

CatalogueService TeachingRound::Service(std::string id, std::string name, TagStyle tags) const {
  CatalogueService service;
  service.id = std::move(id);
  service.name = std::move(name);
  // Braces in a query are a page's own, not placeholders of the catalogue.
  for (const char c : AddressKeeping(pageAddress_, kept_))
    service.addPage += c == '{' ? "%7B" : c == '}' ? "%7D" : std::string(1, c);
  service.recognise = RecognitionPrefix(pageAddress_).value_or(pageAddress_);
  for (std::size_t i = 0; i < kTaughtTexts.size(); ++i)
    if (picked_[i]) *SelectorOf(service.selectors, kTaughtTexts[i]) = picked_[i]->selector;
  service.tagStyle = tags;
  return service;
}

}  // namespace quillbay
