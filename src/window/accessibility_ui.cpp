#include "window/accessibility_ui.h"

#include <wx/textctrl.h>

#include "look/window_style_ui.h"
#include "services/bookmark_services.h"
#include "widgets/accessibility_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/text_label_ui.h"
#include "window/main_window_ui.h"

namespace quillbay {

void DescribeMainWindow(MainWindow& window) {
  const MainWindowControls& ui = window.Controls();
  const auto& services = BookmarkServices();
  for (std::size_t k = 0; k < services.size(); ++k)
    SetAccessibleName(window.ServiceButton(k), Utf8(services[k].displayName));
  for (const CatalogueService& service : window.Lineup().CatalogueServices())
    SetAccessibleName(window.ServiceButton(service.id), Utf8(service.name));
  for (TextLabel* link : {ui.authorBlogLink, ui.writeLink, ui.aboutLink, ui.newVersionLink,
                          ui.bloggerOfferLink, ui.advertisingLink, ui.myNameLink, ui.sponsorLink})
    SetAccessibleRole(link, AccessibleRole::kLink);
  const std::pair<wxWindow*, TextLabel*> fields[] = {{ui.urlField, ui.urlCaption},
                                                     {ui.titleField, ui.titleCaption},
                                                     {ui.descriptionField, ui.descriptionCaption},
                                                     {ui.tagsField, ui.tagsCaption}};
  for (const auto& [field, caption] : fields) LabelField(field, caption, caption->Caption());
}

}  // namespace quillbay
