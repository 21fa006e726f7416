#pragma once
#include <wx/font.h>
#include <wx/string.h>

namespace quillbay {

// The windows are laid out in pixels at 96 pixels per inch, and their fonts
// are given as character heights in pixels (the em height, without the
// internal leading). This makes such a font: the height becomes the
// fractional point size pixelHeight * 72 / 96, which the text renderer turns
// back into exactly pixelHeight pixels per em at 96 dpi (11 px -> 8.25 pt).
//
// "Arial" and "MS Sans Serif" are not on this system; both become
// "Liberation Sans", which has Arial's metrics, so captions keep their widths.
wxFont PixelFont(const wxString& face, int pixelHeight, bool bold = false, bool underline = false);

// The face that stands in for `face` here ("Liberation Sans" for "Arial" and
// "MS Sans Serif"; any other face is used as it is).
wxString SubstituteFace(const wxString& face);

}  // namespace quillbay
