#pragma once
#include <wx/string.h>

class wxWindow;

namespace quillbay {

// What a screen reader is told about a control. wxWidgets 3.2 has no
// accessibility support on GTK, so names, roles and label relations are set
// on the ATK objects of the GTK widgets directly; AT-SPI passes them on.
enum class AccessibleRole { kPushButton, kLink, kLabel };

void SetAccessibleRole(wxWindow* window, AccessibleRole role);
void SetAccessibleName(wxWindow* window, const wxString& name);
// What a reader says after the name (a field left empty that should not be).
void SetAccessibleDescription(wxWindow* window, const wxString& description);

// Tells a screen reader `text` at once, as a notification: the window takes
// the notification role and `text` as its name, and is reported shown, which
// screen readers speak without the focus moving there. A window on screen
// reports itself shown afresh; one that is not yet is reported by GTK as it
// comes on screen, with the new name.
void Announce(wxWindow* window, const wxString& text);

// The field is named after its caption's text and linked to the caption both
// ways ("labelled-by" on the field, "label-for" on the caption).
void LabelField(wxWindow* field, wxWindow* caption, const wxString& text);

}  // namespace quillbay
