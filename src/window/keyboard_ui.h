#pragma once
#include <wx/string.h>

#include <array>
#include <cstddef>

// The keyboard path to what the mouse reaches: the service buttons, the fill
// button and the link labels. The fields keep their own Enter and Tab.
namespace quillbay::keys {

// The services in catalogue order take Alt with the keys of the top row, from
// 1 to Backspace: Alt+1 ... Alt+9, Alt+0, Alt+-, Alt+=, Alt+Backspace. These
// keys are the same in the Latin and the Cyrillic layout.
extern const std::array<int, 13> kServiceKeyCodes;

// "Alt+1" ... "Alt+Backspace".
wxString ServiceKeyText(std::size_t index);

// What the pointer over a logo button shows: the service's name as its logo
// shows it, then its key.
wxString ServiceTooltip(std::size_t index);

// The tooltip of a button of the services catalogue: its name, then the
// next-service key.
wxString CatalogueServiceTooltip(const wxString& name);

// The tooltip of the "сервисы" button.
wxString ServicesDialogTooltip();

// Ctrl+Enter runs the fill command from anywhere in the window.
inline constexpr const char* kFillKeyText = "Ctrl+Enter";
wxString FillTooltip();

// F9 opens "публикация" at its first row, as the button beside the fill
// button does.
inline constexpr const char* kPublishingKeyText = "F9";
wxString PublishingTooltip();

// F4 starts teaching the program the form of the page on show.
inline constexpr const char* kTeachKeyText = "F4";

// F10 opens the window's command menu (also on a right click on the top
// strip or the bottom panel): the links, the services and the fill command.
inline constexpr const char* kMenuKeyText = "F10";
wxString LinkTooltip();

}  // namespace quillbay::keys
