#pragma once
#include <wx/panel.h>
#include <wx/scrolwin.h>

namespace quillbay {

// A panel whose children scroll up and down when they do not fit. Children
// may be hidden: GTK's own scroll moves every child, and it refuses (with a
// critical warning each) to move a hidden one, so this column moves the shown
// ones itself; a hidden child is placed again when it is shown.
class ScrollingColumn : public wxScrolled<wxPanel> {
 public:
  ScrollingColumn(wxWindow* parent, const wxSize& size, const wxString& name);

  void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
};

}  // namespace quillbay
