#include "profile/user_name.h"

#include <utility>

namespace quillbay {

void LoadUserName(NameStore& store, std::string& name) {
  name.clear();
  store.OpenKey();
  std::string stored = store.ReadName();
  if (!stored.empty()) name = std::move(stored);
}

void SaveUserName(NameStore& store, std::string& name, const std::string& text) {
  store.OpenKey();
  store.WriteName(text);
  name = text;
}

}  // namespace quillbay
