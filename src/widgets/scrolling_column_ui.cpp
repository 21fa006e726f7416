#include "widgets/scrolling_column_ui.h"

namespace quillbay {

ScrollingColumn::ScrollingColumn(wxWindow* parent, const wxSize& size, const wxString& name)
    : wxScrolled<wxPanel>(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_NONE, name) {}

void ScrollingColumn::ScrollWindow(int dx, int dy, const wxRect*) {
  for (wxWindow* child : GetChildren())
    if (child->IsShown()) child->Move(child->GetPosition() + wxPoint(dx, dy));
  Refresh();
}

}  // namespace quillbay
