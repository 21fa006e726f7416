#pragma once
#include <string>

#include "profile/name_store.h"

namespace quillbay {

// Loads the stored name into `UserName`. `UserName` is emptied first, so a
// store failure (which propagates to the caller) leaves it empty and the
// start-up then asks for the name; an empty stored name counts as none.
void LoadUserName(NameStore& store, std::string& UserName);

// Stores `text` as the name and only then makes it the value of `UserName`,
// so a failed save (which propagates) keeps the old name.
void SaveUserName(NameStore& store, std::string& UserName, const std::string& text);

}  // namespace quillbay
