#pragma once
#include <wx/panel.h>
#include <wx/scrolwin.h>

namespace quillbay {

// A panel whose children scroll up and down when they do not fit. Children
// may be hidden: GTK's own scroll moves every child, and it refuses (with a
// critical warning each) to move a hidden one, so this column moves the shown
// ones itself; a hidden child is placed again when it is shown.
//
// The wheel (and a touchpad's scrolling, in steps or smooth) scrolls the
// column wherever the pointer is over it, children included: GTK gives the
// wheel to the child under the pointer, and wxGTK leaves scrolling by the
// wheel to GTK's own scroll bars, which this column never shows.
class ScrollingColumn : public wxScrolled<wxPanel> {
 public:
  ScrollingColumn(wxWindow* parent, const wxSize& size, const wxString& name);

  void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

  // How far one notch of the wheel scrolls, in pixels.
  void SetWheelNotch(int pixels) { wheelNotch_ = pixels; }
  // The wheel over `child` scrolls the column; the child keeps every other
  // mouse event (hover, click, tooltip).
  void TakeWheelOf(wxWindow* child);

 private:
  void OnWheel(wxMouseEvent& event);

  int wheelNotch_ = 24;
  // A touchpad turns the wheel in fractions of a notch: what has not yet
  // made a whole scroll unit waits for the next turn in the same direction.
  long long wheelRest_ = 0;
};

}  // namespace quillbay
