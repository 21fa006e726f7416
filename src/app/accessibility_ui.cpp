/*
 * Sets the roles and names that assistive programs read. Both functions follow the controls'
 * pointers and read their captions, so they run once the controls exist and have their texts.
 */
#include "app/accessibility_ui.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/main_window_ui.h"
#include "app/window_style_ui.h"
#include "profile/name_dialog_ui.h"
#include "services/service_catalogue.h"
#include "widgets/accessibility_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/text_label_ui.h"

namespace quillbay {

void DescribeMainWindow(TForm1& form) {
  const auto& services = ServiceCatalogue();
  // Button k is named after catalogue entry k, so the window's buttons and the catalogue must keep
  // the same order.
  for (std::size_t k = 0; k < services.size(); ++k)
    SetAccessibleName(form.ServiceButton(k), Utf8(services[k].DisplayName));
  for (TextLabel* link : {form.Label2, form.Label3, form.Label4, form.Label5, form.Label6,
                          form.Label7, form.Label8, form.advertlink})
    SetAccessibleRole(link, AccessibleRole::kLink);
  const std::pair<wxWindow*, TextLabel*> fields[] = {{form.url, form.Label10},
                                                     {form.nazv, form.Label11},
                                                     {form.op, form.Label12},
                                                     {form.tags, form.Label13}};
  // Each field takes its name from the label paired with it above.
  for (const auto& [field, caption] : fields) LabelField(field, caption, caption->Caption());
}

void DescribeNameDialog(TForm2& dialog) {
  LabelField(dialog.Edit1, dialog.Label1, dialog.Label1->GetLabel());
}

}  // namespace quillbay
