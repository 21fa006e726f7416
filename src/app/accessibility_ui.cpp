#include "app/accessibility_ui.h"

#include <gtk/gtk.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/flat_button_ui.h"
#include "app/main_window_ui.h"
#include "app/text_label_ui.h"
#include "app/window_style_ui.h"
#include "profile/name_dialog_ui.h"
#include "services/service_catalogue.h"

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

void SetAccessibleRole(wxWindow* window, AccessibleRole role) {
  if (AtkObject* object = AccessibleOf(window)) atk_object_set_role(object, ToAtkRole(role));
}

void SetAccessibleName(wxWindow* window, const wxString& name) {
  if (AtkObject* object = AccessibleOf(window)) atk_object_set_name(object, name.utf8_str());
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

void DescribeMainWindow(MainWindow& window) {
  const MainWindowControls& ui = window.Controls();
  const auto& services = ServiceCatalogue();
  for (std::size_t k = 0; k < services.size(); ++k)
    SetAccessibleName(window.ServiceButton(k), Utf8(services[k].DisplayName));
  for (TextLabel* link : {ui.authorBlogLink, ui.writeLink, ui.aboutLink, ui.newVersionLink,
                          ui.bloggerOfferLink, ui.advertisingLink, ui.myNameLink, ui.sponsorLink})
    SetAccessibleRole(link, AccessibleRole::kLink);
  const std::pair<wxWindow*, TextLabel*> fields[] = {{ui.urlField, ui.urlCaption},
                                                     {ui.titleField, ui.titleCaption},
                                                     {ui.descriptionField, ui.descriptionCaption},
                                                     {ui.tagsField, ui.tagsCaption}};
  for (const auto& [field, caption] : fields) LabelField(field, caption, caption->Caption());
}

void DescribeNameDialog(NameDialog& dialog) {
  LabelField(dialog.NameField(), dialog.Prompt(), dialog.Prompt()->GetLabel());
}

}  // namespace quillbay
