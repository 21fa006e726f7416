#include "profile/user_name.h"

#include <utility>

namespace quillbay {

void LoadUserName(NameStore& store, std::string& UserName) {
  UserName.clear();
  store.OpenKey();
  std::string stored = store.ReadName();
  if (!stored.empty()) UserName = std::move(stored);
}

void SaveUserName(NameStore& store, std::string& UserName, const std::string& text) {
  store.OpenKey();
  store.WriteName(text);
  UserName = text;
}

}  // namespace quillbay
