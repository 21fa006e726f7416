#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

// A rectangle on the screen, in the window system's pixels.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool Overlaps(const ScreenRect& other) const {
    return x < other.Right() && other.x < Right() && y < other.Bottom() && other.y < Bottom();
  }
  bool operator==(const ScreenRect&) const = default;
};

// Where a preview of `width` × `height` opens the first time: beside the main
// window (`window`), to its right where `screen` (the usable part of the
// main window's screen) has room, else to its left; without room on either
// side, the first place within the screen that leaves the four fields
// (`fields`) uncovered (above them, below them, beside them), or, when every
// place covers them, the one that covers least of them.
ScreenRect PlaceBesideWindow(const ScreenRect& window, const ScreenRect& fields,
                             const ScreenRect& screen, int width, int height);

// `place` moved, and shrunk when it is larger, to lie within `screen`: a
// place kept from a larger screen or another monitor.
ScreenRect WithinScreen(const ScreenRect& place, const ScreenRect& screen);

// Where the user left a preview: its place, and the size the user gave it
// (none: it keeps the size its content asks for).
struct PreviewPlace {
  int x = 0;
  int y = 0;
  std::optional<int> width = std::nullopt;
  std::optional<int> height = std::nullopt;

  bool operator==(const PreviewPlace&) const = default;
};

// Keeps each preview's place in the settings file, under the preview's
// window name (its network's own), in a section of its own: "x y" for a
// place, "x y width height" for a place and a size:
//
//   [Previews]
//   <window name>=1300 40
//   <window name>=20 60 600 700
class PreviewPlaceStore {
 public:
  // `settingsFile` is the settings file's full path; "": nothing is kept.
  explicit PreviewPlaceStore(std::string settingsFile);

  // The place kept for the preview; none when none is, or the entry is not
  // two or four whole numbers (the file is edited by hand at times).
  std::optional<PreviewPlace> Load(std::string_view preview) const;
  // False when the file could not be saved; it then keeps its old content.
  bool Save(std::string_view preview, const PreviewPlace& place) const;

 private:
  std::string settingsFile_;
};

}  // namespace quillbay
