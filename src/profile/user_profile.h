#pragma once
#include <string>

#include "profile/name_store.h"

namespace quillbay {

// The user's name and where it is kept. The main window's greeting, the
// built-in pages and the name dialog all read the name from here; only the
// dialog changes it.
class UserProfile {
 public:
  explicit UserProfile(NameStore& store) : store_(store) {}

  // Reads the stored name; a store failure propagates and leaves the name
  // empty (see LoadUserName).
  void Load();
  // Stores `name` and only then takes it; a failed save propagates and keeps
  // the old name.
  void SaveName(const std::string& name);

  const std::string& Name() const { return name_; }

 private:
  NameStore& store_;
  std::string name_;
};

}  // namespace quillbay
