#include "profile/user_profile.h"

#include "profile/user_name.h"

namespace quillbay {

void UserProfile::Load() { LoadUserName(store_, name_); }

void UserProfile::SaveName(const std::string& name) { SaveUserName(store_, name_, name); }

}  // namespace quillbay
