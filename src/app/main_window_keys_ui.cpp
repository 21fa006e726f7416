#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <vector>

#include "app/keyboard_ui.h"
#include "app/main_window_ui.h"
#include "app/window_style_ui.h"
#include "common/failure_report.h"
#include "services/service_catalogue.h"
#include "widgets/flat_button_ui.h"
#include "widgets/text_label_ui.h"

// The main window's keys and its command menu: every click target of the
// window can also be reached from the keyboard.
namespace quillbay {
namespace {

enum CommandId {
  kFirstServiceCommand = wxID_HIGHEST + 200,  // one per service, in catalogue order
  kFillCommand = kFirstServiceCommand + static_cast<int>(kServiceCount),
  kMenuCommand,
  kFirstLinkCommand,  // one per entry of the menu's link part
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
struct TForm1::LinkCommand {
  TextLabel* label;
  void (TForm1::*handler)();
};

std::vector<TForm1::LinkCommand> TForm1::LinkCommands() {
  return {{Label4, &TForm1::Label4Click},         {Label8, &TForm1::Label8Click},
          {advertlink, &TForm1::advertlinkClick}, {Label2, &TForm1::Label2Click},
          {Label3, &TForm1::Label3Click},         {Label5, &TForm1::Label5Click},
          {Label6, &TForm1::Label6Click},         {Label7, &TForm1::Label7Click}};
}

void TForm1::WireKeyboard() {
  std::vector<wxAcceleratorEntry> entries;
  for (std::size_t k = 0; k < serviceButtons_.size(); ++k) {
    const int id = kFirstServiceCommand + static_cast<int>(k);
    entries.emplace_back(wxACCEL_ALT, keys::kServiceKeyCodes[k], id);
    serviceButtons_[k]->SetToolTip(keys::ServiceTooltip(k));
    FlatButton* button = serviceButtons_[k];
    // The same path as a click, so the key does what the button does.
    const auto press = [button](wxCommandEvent&) { Press(button); };
    Bind(wxEVT_MENU, press, id);
  }
  entries.emplace_back(wxACCEL_NORMAL, WXK_F10, kMenuCommand);
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
  add->SetToolTip(keys::FillTooltip());
  const auto fill = [this] { Press(add); };
  const auto fillCommand = [fill](wxCommandEvent&) { fill(); };
  Bind(wxEVT_MENU, fillCommand, kFillCommand);
  // Ctrl+Enter is watched in the fields themselves, not as an accelerator:
  // an accelerator would take the key before the fields see it, and Enter
  // with any modifier must still move on to the next field. The fill runs
  // after that move.
  for (wxTextCtrl* field : {url, nazv, op, tags})
    field->Bind(wxEVT_KEY_DOWN, [this, fill](wxKeyEvent& event) {
      const int key = event.GetKeyCode();
      if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && event.GetModifiers() == wxMOD_CONTROL)
        CallAfter(fill);
      event.Skip();
    });
  const auto menuCommand = [this](wxCommandEvent&) { ShowCommandMenu(); };
  Bind(wxEVT_MENU, menuCommand, kMenuCommand);

  const auto links = LinkCommands();
  for (std::size_t i = 0; i < links.size(); ++i) {
    links[i].label->SetToolTip(keys::LinkTooltip());
    const auto handler = links[i].handler;
    // A failure ends in the standard error box, as for a click.
    const auto follow = [this, handler](wxCommandEvent&) {
      try {
        (this->*handler)();
      } catch (...) {
        ReportFailure(std::current_exception());
      }
    };
    Bind(wxEVT_MENU, follow, kFirstLinkCommand + static_cast<int>(i));
  }
  // A right click on the top strip, the bottom panel or a link opens the
  // same menu; one that comes up from a field is the field's own.
  std::vector<wxWindow*> menuPlaces = {Panel2, Panel4, Panel1};
  for (const auto& link : links) menuPlaces.push_back(link.label);
  for (wxWindow* place : menuPlaces)
    place->Bind(wxEVT_CONTEXT_MENU, [this, place](wxContextMenuEvent& event) {
      if (event.GetEventObject() == place)
        ShowCommandMenu();
      else
        event.Skip();
    });
}

void TForm1::ShowCommandMenu() {
  wxMenu menu;
  const auto links = LinkCommands();
  for (std::size_t i = 0; i < links.size(); ++i) {
    wxString text = links[i].label->Caption();
    if (links[i].label == advertlink) text = Label1->Caption() + " " + text;
    // "&" in a caption is text, not a mnemonic.
    text.Replace("&", "&&");
    menu.Append(kFirstLinkCommand + static_cast<int>(i), text);
  }
  menu.AppendSeparator();
  const auto& services = ServiceCatalogue();
  for (std::size_t k = 0; k < services.size(); ++k)
    menu.Append(kFirstServiceCommand + static_cast<int>(k),
                Utf8(services[k].DisplayName) + " (" + keys::ServiceKeyText(k) + ")");
  menu.AppendSeparator();
  menu.Append(kFillCommand, add->GetLabel() + " (" + keys::kFillKeyText + ")");
  Panel2->PopupMenu(&menu, wxPoint(0, Panel2->GetSize().y));
}

}  // namespace quillbay
