#include "services/form_fill.h"

#include <tuple>

namespace quillbay {

std::vector<FormWrite> FormWrites(const CatalogueService& service, const PostTexts& texts) {
  std::vector<FormWrite> writes;
  const FormSelectors& s = service.selectors;
  const std::tuple<const std::string*, std::string, InputField> fields[] = {
      {&s.url, texts.url, InputField::kUrl},
      {&s.title, texts.title, InputField::kTitle},
      {&s.description, texts.description, InputField::kDescription},
      {&s.tags, TagsInStyle(service.tagStyle, texts.tags), InputField::kTags}};
  for (const auto& [selector, text, field] : fields)
    if (!selector->empty()) writes.push_back({*selector, text, field});
  return writes;
}

bool IsFormPage(const CatalogueService& service, std::string_view address) {
  return !service.IsShare() && !service.recognise.empty() &&
         address.substr(0, service.recognise.size()) == service.recognise;
}

}  // namespace quillbay
