#pragma once
#include <string>

class wxTopLevelWindow;

namespace quillbay {

// Brings the window to the front and gives it the focus on behalf of another
// start of the program. The launcher's activation token of that start
// (Wayland's xdg-activation token, or X11's startup id) lets the desktop
// allow the focus change and ends its start-up feedback; "" when there is none.
void PresentWithActivationToken(wxTopLevelWindow& window, const std::string& token);

// The window that a later start brings forward: a modal dialog on show (the
// name dialog at the first start), else the shown main window; null while
// nothing is on show.
wxTopLevelWindow* WindowToPresent(wxTopLevelWindow* mainWindow);

}  // namespace quillbay
