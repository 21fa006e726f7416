#pragma once
#include <string>

#include "profile/name_store.h"

namespace quillbay {

// Loads the stored name into `name`. `name` is emptied first, so a
// store failure (which propagates to the caller) leaves it empty and the
// start-up then asks for the name; an empty stored name counts as none.
void LoadUserName(NameStore& store, std::string& name);

// Stores `text` as the name and only then makes it the value of `name`,
// so a failed save (which propagates) keeps the old name.
void SaveUserName(NameStore& store, std::string& name, const std::string& text);

}  // namespace quillbay
