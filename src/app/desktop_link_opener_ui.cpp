#include "app/desktop_link_opener_ui.h"

#include <wx/log.h>
#include <wx/utils.h>

namespace quillbay {

void DesktopLinkOpener::Open(const std::string& address) {
  // wx would report a failure in a box of its own.
  wxLogNull quiet;
  wxLaunchDefaultBrowser(wxString::FromUTF8(address));
}

}  // namespace quillbay
