#pragma once
#include <wx/window.h>

namespace quillbay {

// A bar between a docked panel and the browser that resizes the panel when
// dragged. Like the splitters the window was designed with, the panel snaps
// closed when dragged to `snap` pixels or less, and the browser on the other
// side keeps at least `snap` pixels. The panel is resized live while dragging.
class DockSplitter : public wxWindow {
 public:
  enum class Side {
    kLeft,    // the panel lies left of the bar (the bar is vertical)
    kBottom,  // the panel lies below the bar (the bar is horizontal)
  };

  DockSplitter(wxWindow* parent, const wxString& name, Side side, wxWindow* panel,
               wxWindow* browser, const wxColour& colour, int snap);

  // Sets the panel's size across the bar, as a drag to that size would.
  void MovePanelTo(int size);

  // Never a tab stop or a focus target.
  bool AcceptsFocus() const override { return false; }

 private:
  int PanelSize() const;
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  Side side_;
  wxWindow* panel_;
  wxWindow* browser_;
  int snap_;
  bool dragging_ = false;
  int startPointer_ = 0;
  int startSize_ = 0;
};

// Sets a docked panel's size across its dock side and lays its parent out.
void SetDockedSize(wxWindow* panel, int width, int height);

}  // namespace quillbay
