/*
 * Resizes a docked panel by dragging a bar. A press records the pointer and the panel's size, each
 * motion turns the distance from there into a new size, and MovePanelTo limits it before
 * SetDockedSize lays out the parent.
 */
#include "widgets/dock_splitter_ui.h"

#include <wx/sizer.h>

#include <algorithm>

namespace quillbay {

// A negative width or height keeps that part of the minimum size; where the minimum is itself
// unset, the current size stays.
void SetDockedSize(wxWindow* panel, int width, int height) {
  const wxSize now = panel->GetMinSize();
  const wxSize size(width < 0 ? now.x : width, height < 0 ? now.y : height);
  panel->SetMinSize(size);
  panel->SetSize(
      wxSize(size.x < 0 ? panel->GetSize().x : size.x, size.y < 0 ? panel->GetSize().y : size.y));
  panel->GetParent()->Layout();
}

DockSplitter::DockSplitter(wxWindow* parent, const wxString& name, Side side, wxWindow* panel,
                           wxWindow* browser, const wxColour& colour, int snap)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, name),
      side_(side),
      panel_(panel),
      browser_(browser),
      snap_(snap) {
  SetBackgroundColour(colour);
  SetCursor(wxCursor(side == Side::kLeft ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
  Bind(wxEVT_LEFT_DOWN, &DockSplitter::OnLeftDown, this);
  Bind(wxEVT_MOTION, &DockSplitter::OnMotion, this);
  Bind(wxEVT_LEFT_UP, &DockSplitter::OnLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &DockSplitter::OnCaptureLost, this);
}

int DockSplitter::PanelSize() const {
  return side_ == Side::kLeft ? panel_->GetSize().x : panel_->GetSize().y;
}

void DockSplitter::MovePanelTo(int size) {
  const int browserSize = side_ == Side::kLeft ? browser_->GetSize().x : browser_->GetSize().y;
  const int room = PanelSize() + browserSize;
  // The browser's share is taken off first, then the snap is tested. With room 800 and snap 30, a
  // drag to 790 gives 770 and one to 25 gives 0; room of 60 or less always closes the panel.
  size = std::min(size, room - snap_);
  if (size <= snap_) size = 0;
  if (side_ == Side::kLeft)
    SetDockedSize(panel_, size, -1);
  else
    SetDockedSize(panel_, -1, size);
}

void DockSplitter::OnLeftDown(wxMouseEvent& event) {
  dragging_ = true;
  // Screen coordinates, because the bar moves along with the panel and positions relative to it
  // would shift during the drag.
  const wxPoint at = ClientToScreen(event.GetPosition());
  startPointer_ = side_ == Side::kLeft ? at.x : at.y;
  startSize_ = PanelSize();
  CaptureMouse();
}

void DockSplitter::OnMotion(wxMouseEvent& event) {
  if (!dragging_) return;
  const wxPoint at = ClientToScreen(event.GetPosition());
  // The service column grows to the right, the bottom panel upwards.
  const int delta = side_ == Side::kLeft ? at.x - startPointer_ : startPointer_ - at.y;
  MovePanelTo(startSize_ + delta);
}

void DockSplitter::OnLeftUp(wxMouseEvent& event) {
  if (!dragging_) return;
  // Applies the release position while dragging_ is still set, as OnMotion ignores the pointer
  // otherwise.
  OnMotion(event);
  dragging_ = false;
  if (HasCapture()) ReleaseMouse();
}

void DockSplitter::OnCaptureLost(wxMouseCaptureLostEvent&) { dragging_ = false; }

}  // namespace quillbay
