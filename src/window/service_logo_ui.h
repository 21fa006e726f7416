#pragma once
#include <wx/bmpbndl.h>
#include <wx/colour.h>
#include <wx/string.h>

namespace quillbay {

// The logo of a service that brings no picture of its own: a small square
// and the service's name in its colour on the column's white, drawn at 1x
// and at 2x so a 200 % screen gets its own pixels. At most `maxWidth` pixels
// wide (the name is clipped).
wxBitmapBundle DrawnServiceLogo(const wxString& name, const wxColour& colour, int maxWidth);

}  // namespace quillbay
