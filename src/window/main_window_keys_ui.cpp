#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <vector>

#include "look/window_style_ui.h"
#include "page_reading/post_reading_ui.h"
#include "services/bookmark_services.h"
#include "widgets/flat_button_ui.h"
#include "widgets/guarded_ui.h"
#include "widgets/text_label_ui.h"
#include "window/keyboard_ui.h"
#include "window/main_window_ui.h"

// The main window's keys and its command menu: every click target of the
// window can also be reached from the keyboard.
namespace quillbay {
namespace {

enum CommandId {
  kFirstServiceCommand = wxID_HIGHEST + 200,  // one per service, in catalogue order
  kFillCommand = kFirstServiceCommand + static_cast<int>(kServiceCount),
  kMenuCommand,
  kServicesDialogCommand,
  kTeachCommand,
  kAccountsCommand,
  kJournalCommand,
  kPublishingCommand,
  kFirstLinkCommand,  // one per entry of the menu's link part
  // One per service of the services catalogue, in its order.
  kFirstCatalogueServiceCommand = wxID_HIGHEST + 1000,
};

// A click on a flat button, as the button itself sends it.
void Press(FlatButton* button) {
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->ProcessWindowEvent(click);
}

}  // namespace

// The link part of the menu: the labels in the order they sit in the
// window, top strip first. The advert line is listed with the sponsor
// heading, since its caption alone may read like the bottom "реклама".
std::vector<TextLabel*> MainWindow::MenuLinks() const {
  return {ui_.aboutLink, ui_.myNameLink,     ui_.sponsorLink,      ui_.authorBlogLink,
          ui_.writeLink, ui_.newVersionLink, ui_.bloggerOfferLink, ui_.advertisingLink};
}

void MainWindow::WireKeyboard() {
  std::vector<wxAcceleratorEntry> entries;
  for (std::size_t k = 0; k < ui_.serviceButtons.size(); ++k) {
    const int id = kFirstServiceCommand + static_cast<int>(k);
    entries.emplace_back(wxACCEL_ALT, keys::kServiceKeyCodes[k], id);
    FlatButton* button = ui_.serviceButtons[k];
    button->SetToolTip(keys::ServiceTooltip(k));
    // The same path as a click, so the key does what the button does; a
    // hidden service has no button, and its key does nothing.
    const auto press = [button](wxCommandEvent&) {
      if (button->IsShown()) Press(button);
    };
    Bind(wxEVT_MENU, press, id);
  }
  for (std::size_t k = 0; k < ui_.catalogueServiceButtons.size(); ++k) WireCatalogueServiceKeys(k);
  ui_.servicesButton->SetToolTip(keys::ServicesDialogTooltip());
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { Press(ui_.servicesButton); }, kServicesDialogCommand);
  Bind(wxEVT_MENU, Guarded([this](wxCommandEvent&) { StartTeaching(); }), kTeachCommand);
  Bind(wxEVT_MENU, Guarded([this](wxCommandEvent&) { ShowAccountsDialog(); }), kAccountsCommand);
  Bind(wxEVT_MENU, Guarded([this](wxCommandEvent&) { ShowJournal(); }), kJournalCommand);
  entries.emplace_back(wxACCEL_NORMAL, WXK_F10, kMenuCommand);
  ui_.publishButton->SetToolTip(keys::PublishingTooltip());
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { Press(ui_.publishButton); }, kPublishingCommand);
  entries.emplace_back(wxACCEL_NORMAL, WXK_F9, kPublishingCommand);
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
  ui_.fillButton->SetToolTip(keys::FillTooltip());
  const auto fill = [this] { Press(ui_.fillButton); };
  const auto fillCommand = [fill](wxCommandEvent&) { fill(); };
  Bind(wxEVT_MENU, fillCommand, kFillCommand);
  // Ctrl+Enter is watched in the fields themselves, not as an accelerator:
  // an accelerator would take the key before the fields see it, and Enter
  // with any modifier must still move on to the next field. The fill runs
  // after that move.
  for (wxTextCtrl* field : {ui_.urlField, ui_.titleField, ui_.descriptionField, ui_.tagsField})
    field->Bind(wxEVT_KEY_DOWN, [this, fill](wxKeyEvent& event) {
      const int key = event.GetKeyCode();
      if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && event.GetModifiers() == wxMOD_CONTROL)
        CallAfter(fill);
      event.Skip();
    });
  const auto menuCommand = [this](wxCommandEvent&) { ShowCommandMenu(); };
  Bind(wxEVT_MENU, menuCommand, kMenuCommand);

  const auto links = MenuLinks();
  for (std::size_t i = 0; i < links.size(); ++i) {
    TextLabel* link = links[i];
    link->SetToolTip(keys::LinkTooltip());
    Bind(wxEVT_MENU, Guarded([this, link](wxCommandEvent&) { FollowLink(link); }),
         kFirstLinkCommand + static_cast<int>(i));
  }
  // A right click on the top strip, the bottom panel or a link opens the
  // same menu; one that comes up from a field is the field's own.
  std::vector<wxWindow*> menuPlaces = {ui_.topStrip, ui_.topLinksPanel, ui_.bottomPanel};
  menuPlaces.insert(menuPlaces.end(), links.begin(), links.end());
  for (wxWindow* place : menuPlaces)
    place->Bind(wxEVT_CONTEXT_MENU, [this, place](wxContextMenuEvent& event) {
      if (event.GetEventObject() == place)
        ShowCommandMenu();
      else
        event.Skip();
    });
}

void MainWindow::WireCatalogueServiceKeys(std::size_t index) {
  FlatButton* button = ui_.catalogueServiceButtons.at(index);
  button->SetToolTip(
      keys::CatalogueServiceTooltip(Utf8(lineup_->CatalogueServices().at(index).name)));
  const auto press = [button](wxCommandEvent&) { Press(button); };
  Bind(wxEVT_MENU, press, kFirstCatalogueServiceCommand + static_cast<int>(index));
}

void MainWindow::ShowCommandMenu() {
  wxMenu menu;
  const auto links = MenuLinks();
  for (std::size_t i = 0; i < links.size(); ++i) {
    wxString text = links[i]->Caption();
    if (links[i] == ui_.sponsorLink) text = ui_.sponsorHeading->Caption() + " " + text;
    // "&" in a caption is text, not a mnemonic.
    text.Replace("&", "&&");
    menu.Append(kFirstLinkCommand + static_cast<int>(i), text);
  }
  menu.AppendSeparator();
  // Every shown service, in column order; the thirteen with their keys.
  for (const std::size_t place : lineup_->ColumnPlaces()) {
    const LineupEntry& entry = lineup_->All()[place];
    if (!lineup_->IsShown(entry.id)) continue;
    if (entry.bookmark) {
      const auto k = static_cast<std::size_t>(entry.bookmark - BookmarkServices().data());
      menu.Append(kFirstServiceCommand + static_cast<int>(k),
                  Utf8(entry.name) + " (" + keys::ServiceKeyText(k) + ")");
      continue;
    }
    // The catalogue's services are counted after the thirteen.
    wxString name = Utf8(entry.name);
    name.Replace("&", "&&");
    menu.Append(kFirstCatalogueServiceCommand + static_cast<int>(place - kServiceCount), name);
  }
  menu.Append(kServicesDialogCommand, ui_.servicesButton->GetLabel() + "…");
  menu.Append(kTeachCommand, Utf8("научить") + " (" + keys::kTeachKeyText + ")");
  postReading_->AddMenuItems(menu);
  menu.Append(kAccountsCommand, Utf8("учётные записи…"));
  menu.Append(kJournalCommand, Utf8("журнал…"));
  menu.AppendSeparator();
  menu.Append(kFillCommand, ui_.fillButton->GetLabel() + " (" + keys::kFillKeyText + ")");
  menu.Append(kPublishingCommand,
              ui_.publishButton->GetLabel() + "… (" + keys::kPublishingKeyText + ")");
  ui_.topStrip->PopupMenu(&menu, wxPoint(0, ui_.topStrip->GetSize().y));
}

}  // namespace quillbay
