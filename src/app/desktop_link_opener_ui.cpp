#include "app/desktop_link_opener_ui.h"

#include <gtk/gtk.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "services/share_address.h"

namespace quillbay {

bool DesktopLinkOpener::Open(const std::string& address) {
  if (IsWebAddress(address)) {
    // wx would report a failure in a box of its own.
    wxLogNull quiet;
    return wxLaunchDefaultBrowser(wxString::FromUTF8(address));
  }
  // wx falls back to xdg-open, started without waiting, and so reports
  // success even when no program takes the scheme: the desktop's own
  // choice of program answers at once.
  GError* error = nullptr;
  const bool opened = gtk_show_uri_on_window(nullptr, address.c_str(), GDK_CURRENT_TIME, &error);
  if (error) g_error_free(error);
  return opened;
}

}  // namespace quillbay
