#include "services/form_fill.h"

namespace quillbay {

std::vector<FormWrite> FormWrites(const LivingService& service, const PostTexts& texts) {
  std::vector<FormWrite> writes;
  const FormSelectors& s = service.selectors;
  const std::pair<const std::string*, std::string> fields[] = {
      {&s.url, texts.url},
      {&s.title, texts.title},
      {&s.description, texts.description},
      {&s.tags, TagsInStyle(service.tagStyle, texts.tags)}};
  for (const auto& [selector, text] : fields)
    if (!selector->empty()) writes.push_back({*selector, text});
  return writes;
}

bool IsFormPage(const LivingService& service, std::string_view address) {
  return !service.IsShare() && !service.recognise.empty() &&
         address.substr(0, service.recognise.size()) == service.recognise;
}

}  // namespace quillbay
