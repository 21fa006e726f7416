#pragma once
#include <wx/colour.h>

class wxTextCtrl;

namespace quillbay {

// The edit fields are laid out 20 or 21 pixels high with a flat one-pixel
// border, as they were drawn on Windows. A GTK entry asks for at least 34
// pixels and draws a rounded, padded frame with a focus glow, which would
// not fit. This restyles one single-line wxTextCtrl: no minimum height, two
// pixels of side padding, square corners and a plain one-pixel border in
// `border` that stays the same while the field has the focus. Font and
// colours set through wx are kept. Call it right after creating the control.
void MakeCompactEntry(wxTextCtrl* entry, const wxColour& border = wxColour(0x7A, 0x7A, 0x7A));

}  // namespace quillbay
