#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "services/catalogue_service.h"
#include "services/fill_recipes.h"
#include "services/share_address.h"

namespace quillbay {

// One field of a form service's page and the text that goes into it.
struct FormWrite {
  std::string selector;  // CSS, the first element it matches
  std::string text;
  InputField field = InputField::kUrl;  // which of the post's texts it is
};

// The writes of a form service, in the order url, title, description, tags,
// for the fields it names; the tags as the service wants them.
std::vector<FormWrite> FormWrites(const CatalogueService& service, const PostTexts& texts);

// True when `address` begins with the service's recognition prefix, exactly
// (case included). A share service has no pages of its own here.
bool IsFormPage(const CatalogueService& service, std::string_view address);

}  // namespace quillbay
