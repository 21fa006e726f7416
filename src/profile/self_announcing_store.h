#pragma once
#include <string>
#include <string_view>

namespace quillbay {

// "объявлять новые записи сами" of one network: off until the user turns it
// on in that network's page of "учётные записи", and how long after the
// blog's new entry is found its post goes.
inline constexpr int kDefaultAnnouncingDelayMinutes = 10;
inline constexpr int kLongestAnnouncingDelayMinutes = 24 * 60;

struct SelfAnnouncing {
  bool on = false;
  int delayMinutes = kDefaultAnnouncingDelayMinutes;

  bool operator==(const SelfAnnouncing&) const = default;
};

// Each network's choice in the settings file, by its service id:
//
//   [Announcing]
//   <service id>On=1
//   <service id>DelayMinutes=10
//
// A value edited by hand into something else reads as the default.
class SelfAnnouncingStore {
 public:
  explicit SelfAnnouncingStore(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {}

  SelfAnnouncing Load(std::string_view network) const;
  // False when the file could not be saved.
  bool Save(std::string_view network, const SelfAnnouncing& choice) const;

 private:
  std::string settingsFile_;
};

}  // namespace quillbay
