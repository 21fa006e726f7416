#include "profile/preview_places.h"

#include <wx/fileconf.h>
#include <wx/string.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "profile/settings_file.h"

namespace quillbay {
namespace {

constexpr const char* kSection = "Previews";
// Between the main window's edge and the preview's.
constexpr int kGap = 8;
// Larger than any screen; a number beyond it in the file is not a place.
constexpr int kFar = 100000;

bool IsWindowName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

std::string Key(std::string_view preview) {
  return "/" + std::string(kSection) + "/" + std::string(preview);
}

// The numbers of an entry, separated by single blanks; none when anything
// else is there.
std::optional<std::vector<int>> Numbers(std::string_view text) {
  std::vector<int> numbers;
  while (!text.empty()) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value < -kFar || value > kFar) return std::nullopt;
    numbers.push_back(value);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty()) break;
    if (text.front() != ' ' || text.size() == 1) return std::nullopt;
    text.remove_prefix(1);
  }
  return numbers;
}

int Overlap(const ScreenRect& a, const ScreenRect& b) {
  const int w = std::min(a.Right(), b.Right()) - std::max(a.x, b.x);
  const int h = std::min(a.Bottom(), b.Bottom()) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

ScreenRect WithinScreen(const ScreenRect& place, const ScreenRect& screen) {
  ScreenRect within = place;
  within.width = std::min(place.width, screen.width);
  within.height = std::min(place.height, screen.height);
  within.x = std::clamp(place.x, screen.x, screen.Right() - within.width);
  within.y = std::clamp(place.y, screen.y, screen.Bottom() - within.height);
  return within;
}

ScreenRect PlaceBesideWindow(const ScreenRect& window, const ScreenRect& fields,
                             const ScreenRect& screen, int width, int height) {
  const auto at = [&](int x, int y) { return WithinScreen({x, y, width, height}, screen); };
  const int top = window.y;
  if (screen.Right() - window.Right() >= width + kGap) return at(window.Right() + kGap, top);
  if (window.x - screen.x >= width + kGap) return at(window.x - kGap - width, top);
  // No room beside the window: over it, but clear of the fields.
  const ScreenRect candidates[] = {
      at(window.Right() - width, fields.y - kGap - height),
      at(window.Right() - width, fields.Bottom() + kGap),
      at(fields.Right() + kGap, top),
      at(fields.x - kGap - width, top),
  };
  const ScreenRect* best = &candidates[0];
  for (const ScreenRect& candidate : candidates) {
    if (!candidate.Overlaps(fields)) return candidate;
    if (Overlap(candidate, fields) < Overlap(*best, fields)) best = &candidate;
  }
  return *best;
}

PreviewPlaceStore::PreviewPlaceStore(std::string settingsFile)
    : settingsFile_(std::move(settingsFile)) {}

std::optional<PreviewPlace> PreviewPlaceStore::Load(std::string_view preview) const {
  if (settingsFile_.empty() || !IsWindowName(preview)) return std::nullopt;
  const SettingsFile::Contents contents = SettingsFile(settingsFile_).Load();
  if (contents.SectionProblem(kSection)) return std::nullopt;
  const auto value = contents.Read(Key(preview));
  if (!value) return std::nullopt;
  const auto numbers = Numbers(*value);
  if (!numbers || (numbers->size() != 2 && numbers->size() != 4)) return std::nullopt;
  PreviewPlace place{(*numbers)[0], (*numbers)[1]};
  if (numbers->size() == 4) {
    if ((*numbers)[2] <= 0 || (*numbers)[3] <= 0) return std::nullopt;
    place.width = (*numbers)[2];
    place.height = (*numbers)[3];
  }
  return place;
}

bool PreviewPlaceStore::Save(std::string_view preview, const PreviewPlace& place) const {
  if (settingsFile_.empty() || !IsWindowName(preview)) return false;
  std::string value = std::to_string(place.x) + " " + std::to_string(place.y);
  if (place.width && place.height)
    value += " " + std::to_string(*place.width) + " " + std::to_string(*place.height);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(settingsFile_).parent_path(), error);
  return SettingsFile(settingsFile_).Update([&](wxFileConfig& settings) {
    return settings.Write(wxString::FromUTF8(Key(preview)), wxString::FromUTF8(value));
  });
}

}  // namespace quillbay
