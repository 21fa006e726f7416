#pragma once
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

#include <string_view>

#include "look/window_tables.h"
#include "widgets/fonts_ui.h"

// Turning the window tables' values into wx ones.
namespace quillbay {

inline wxColour ToColour(layout::Colour c) { return wxColour(c.r(), c.g(), c.b()); }

inline wxFont ToFont(const layout::Font& f) {
  return PixelFont(wxString::FromUTF8(f.face.data(), f.face.size()), f.pixelHeight, f.bold,
                   f.underline);
}

inline wxString Utf8(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }

}  // namespace quillbay
