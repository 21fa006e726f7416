/*
 * Scrolls a column of child windows by whole scroll units, saving up wheel movement too small for
 * one unit until it adds up.
 */
#include "widgets/scrolling_column_ui.h"

#include <algorithm>

namespace quillbay {

ScrollingColumn::ScrollingColumn(wxWindow* parent, const wxSize& size, const wxString& name)
    : wxScrolled<wxPanel>(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_NONE, name) {
  Bind(wxEVT_MOUSEWHEEL, &ScrollingColumn::OnWheel, this);
}

// Moves the shown children itself and repaints the whole column, so the rectangle is not used.
// Hidden children keep their position.
void ScrollingColumn::ScrollWindow(int dx, int dy, const wxRect*) {
  for (wxWindow* child : GetChildren())
    if (child->IsShown()) child->Move(child->GetPosition() + wxPoint(dx, dy));
  Refresh();
}

void ScrollingColumn::TakeWheelOf(wxWindow* child) {
  child->Bind(wxEVT_MOUSEWHEEL, &ScrollingColumn::OnWheel, this);
}

void ScrollingColumn::OnWheel(wxMouseEvent& event) {
  int unitX = 0, unitY = 0;
  GetScrollPixelsPerUnit(&unitX, &unitY);
  if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || unitY <= 0 || event.GetWheelDelta() <= 0) {
    event.Skip();
    return;
  }
  // Rotation is positive away from the user: the column moves up its
  // content's top.
  const long long turn = static_cast<long long>(event.GetWheelRotation()) * wheelNotch_;
  // A turn the other way starts afresh instead of first working off the old rest.
  if ((turn > 0) != (wheelRest_ > 0)) wheelRest_ = 0;
  wheelRest_ += turn;
  const long long perUnit = static_cast<long long>(event.GetWheelDelta()) * unitY;
  // With wheelNotch_ 40, delta 120 and unit 10, perUnit is 1200: a rotation of 120 gives 4 units,
  // while one of 15 gives none and leaves 600 for the next.
  const int units = static_cast<int>(wheelRest_ / perUnit);
  wheelRest_ -= units * perUnit;
  if (units == 0) return;
  int startX = 0, startY = 0;
  GetViewStart(&startX, &startY);
  int virtualX = 0, virtualY = 0;
  GetVirtualSize(&virtualX, &virtualY);
  // Rounded up so the last pixels can be reached: content 405 high in a view of 200 with unit 10
  // gives 21.
  const int lastStart = std::max(0, (virtualY - GetClientSize().y + unitY - 1) / unitY);
  const int target = std::clamp(startY - units, 0, lastStart);
  // At an end the rest is dropped, or the way back would wait for it.
  if (target == startY) wheelRest_ = 0;
  Scroll(-1, target);
}

}  // namespace quillbay
