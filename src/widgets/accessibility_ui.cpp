#include "widgets/accessibility_ui.h"

#include <gtk/gtk.h>
#include <wx/window.h>

namespace quillbay {
namespace {

AtkObject* AccessibleOf(wxWindow* window) {
  GtkWidget* widget = window ? window->GetHandle() : nullptr;
  return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

AtkRole ToAtkRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::kPushButton:
      return ATK_ROLE_PUSH_BUTTON;
    case AccessibleRole::kLink:
      return ATK_ROLE_LINK;
    case AccessibleRole::kLabel:
      return ATK_ROLE_LABEL;
  }
  return ATK_ROLE_UNKNOWN;
}

}  // namespace

void Announce(wxWindow* window, const wxString& text) {
  AtkObject* object = AccessibleOf(window);
  if (!object) return;
  atk_object_set_role(object, ATK_ROLE_NOTIFICATION);
  atk_object_set_name(object, text.utf8_str());
  if (window->IsShownOnScreen()) atk_object_notify_state_change(object, ATK_STATE_SHOWING, TRUE);
}

void SetAccessibleRole(wxWindow* window, AccessibleRole role) {
  if (AtkObject* object = AccessibleOf(window)) atk_object_set_role(object, ToAtkRole(role));
}

void SetAccessibleName(wxWindow* window, const wxString& name) {
  if (AtkObject* object = AccessibleOf(window)) atk_object_set_name(object, name.utf8_str());
}

void SetAccessibleDescription(wxWindow* window, const wxString& description) {
  if (AtkObject* object = AccessibleOf(window))
    atk_object_set_description(object, description.utf8_str());
}

void LabelField(wxWindow* field, wxWindow* caption, const wxString& text) {
  AtkObject* fieldObject = AccessibleOf(field);
  AtkObject* captionObject = AccessibleOf(caption);
  if (!fieldObject || !captionObject) return;
  atk_object_add_relationship(fieldObject, ATK_RELATION_LABELLED_BY, captionObject);
  atk_object_add_relationship(captionObject, ATK_RELATION_LABEL_FOR, fieldObject);
  // Readers that do not follow the relation still hear the caption.
  atk_object_set_name(fieldObject, text.utf8_str());
}

}  // namespace quillbay
