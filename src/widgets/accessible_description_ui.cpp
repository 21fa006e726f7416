/*
 * Stores a description on a window's ATK object and reads it back. The window must not be null, as
 * both functions call it unchecked.
 */
#include "widgets/accessible_description_ui.h"

#include <gtk/gtk.h>
#include <wx/window.h>

namespace quillbay {

void SetAccessibleDescription(wxWindow* window, const std::string& utf8) {
  if (AtkObject* accessible = gtk_widget_get_accessible(window->GetHandle()))
    atk_object_set_description(accessible, utf8.c_str());
}

std::string AccessibleDescription(wxWindow* window) {
  AtkObject* accessible = gtk_widget_get_accessible(window->GetHandle());
  const char* text = accessible ? atk_object_get_description(accessible) : nullptr;
  // A std::string cannot be built from null.
  return text ? text : "";
}

}  // namespace quillbay
