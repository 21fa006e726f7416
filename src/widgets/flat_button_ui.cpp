#include "widgets/flat_button_ui.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/weakref.h>

#include "widgets/accessibility_ui.h"

namespace quillbay {
namespace {

// The two shades of a Windows button edge: the lit side and the shadow.
const wxColour kEdgeLight(0xFF, 0xFF, 0xFF);
const wxColour kEdgeShadow(0xA0, 0xA0, 0xA0);

// A sunken button shows its content one pixel down and to the right.
constexpr int kPressShift = 1;

// The tick: 2x2 squares along a check mark in a 9x7 box, two pixels in from
// the right and bottom edges, so the raised edge never covers it. Squares on
// whole pixels stay crisp where a drawn line would be smoothed into other
// shades.
const wxSize kTickBox(9, 7);
constexpr int kTickInset = 2;
const wxPoint kTickSquares[] = {{0, 3}, {1, 4}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 1}, {7, 0}};

}  // namespace

FlatButton::FlatButton(wxWindow* parent, wxWindowID id, const wxString& caption,
                       const wxBitmapBundle& bitmap, const wxPoint& pos, const wxSize& size,
                       const wxString& name)
    : caption_(caption), bundle_(bitmap), bitmap_(bitmap.GetBitmap(wxDefaultSize)) {
  // Everything is painted here, the background included; GTK must not
  // clear the window with its theme colour first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxDefaultValidator, name);
  wxControl::SetLabel(caption);
  if (size == wxDefaultSize) SetInitialSize(size);
  SetAccessibleRole(this, AccessibleRole::kPushButton);
  if (!caption.empty()) SetAccessibleName(this, caption);

  Bind(wxEVT_PAINT, &FlatButton::OnPaint, this);
  Bind(wxEVT_ENTER_WINDOW, &FlatButton::OnEnter, this);
  Bind(wxEVT_LEAVE_WINDOW, &FlatButton::OnLeave, this);
  Bind(wxEVT_MOTION, &FlatButton::OnMotion, this);
  Bind(wxEVT_LEFT_DOWN, &FlatButton::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &FlatButton::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &FlatButton::OnLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &FlatButton::OnCaptureLost, this);
}

void FlatButton::SetBitmap(const wxBitmapBundle& bitmap) {
  bundle_ = bitmap;
  bitmap_ = bitmap.GetBitmap(wxDefaultSize);
  InvalidateBestSize();
  Refresh();
}

void FlatButton::SetTicked(bool ticked) {
  if (ticked == ticked_) return;
  ticked_ = ticked;
  Refresh();
}

void FlatButton::SetLabel(const wxString& caption) {
  caption_ = caption;
  wxControl::SetLabel(caption);
  SetAccessibleName(this, caption);
  InvalidateBestSize();
  Refresh();
}

wxSize FlatButton::DoGetBestSize() const {
  // Room for the edge and a little air around the content.
  const wxSize margin(6, 6);
  if (bitmap_.IsOk()) return bitmap_.GetSize() + margin;
  return GetTextExtent(caption_) + wxSize(12, 6);
}

wxBitmap FlatButton::BitmapAtScale(double scale) const {
  if (!bitmap_.IsOk() || scale <= 1) return bitmap_;
  wxBitmap dense = bundle_.GetBitmap(bitmap_.GetSize() * scale);
  // Marked with its density, so the DC draws it in the 1x bitmap's place
  // with every one of its own pixels.
  dense.SetScaleFactor(scale);
  return dense;
}

void FlatButton::Render(wxDC& dc) const {
  const wxSize size = GetClientSize();
  const wxRect area(wxPoint(0, 0), size);
  const wxWindow* parent = GetParent();
  const wxColour behind = parent ? parent->GetBackgroundColour() : GetBackgroundColour();

  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(behind));
  dc.DrawRectangle(area);

  const int shift = IsDown() ? kPressShift : 0;
  if (bitmap_.IsOk()) {
    const wxPoint at((size.x - bitmap_.GetWidth()) / 2 + shift,
                     (size.y - bitmap_.GetHeight()) / 2 + shift);
    dc.DrawBitmap(BitmapAtScale(dc.GetContentScaleFactor()), at, true);
  } else if (!caption_.empty()) {
    dc.SetFont(GetFont());
    dc.SetTextForeground(IsEnabled() ? GetForegroundColour() : kEdgeShadow);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize text = dc.GetTextExtent(caption_);
    dc.DrawText(caption_, (size.x - text.x) / 2 + shift, (size.y - text.y) / 2 + shift);
  }

  if (ticked_) {
    const wxPoint corner(size.x - kTickInset - kTickBox.x, size.y - kTickInset - kTickBox.y);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(tickColour_));
    for (const wxPoint& square : kTickSquares) dc.DrawRectangle(corner + square, wxSize(2, 2));
  }

  if (hot_ && IsEnabled() && size.x > 1 && size.y > 1) {
    // Top and left in one shade, bottom and right in the other; swapped
    // while the button is held down.
    const wxColour& topLeft = IsDown() ? kEdgeShadow : kEdgeLight;
    const wxColour& bottomRight = IsDown() ? kEdgeLight : kEdgeShadow;
    const int right = size.x - 1;
    const int bottom = size.y - 1;
    dc.SetPen(wxPen(topLeft));
    dc.DrawLine(0, 0, right, 0);
    dc.DrawLine(0, 0, 0, bottom);
    dc.SetPen(wxPen(bottomRight));
    dc.DrawLine(right, 0, right, bottom + 1);
    dc.DrawLine(0, bottom, right + 1, bottom);
  }
}

void FlatButton::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Render(dc);
}

bool FlatButton::Inside(const wxPoint& point) const {
  return wxRect(GetClientSize()).Contains(point);
}

void FlatButton::SetHot(bool hot) {
  if (hot == hot_) return;
  hot_ = hot;
  Refresh();
}

void FlatButton::OnEnter(wxMouseEvent& event) {
  SetHot(true);
  event.Skip();
}

void FlatButton::OnLeave(wxMouseEvent& event) {
  // While the button is held the pointer is captured, and GTK may report a
  // leave on the grab itself; where the pointer really is decides.
  SetHot(down_ ? Inside(event.GetPosition()) : false);
  event.Skip();
}

void FlatButton::OnMotion(wxMouseEvent& event) {
  SetHot(Inside(event.GetPosition()));
  event.Skip();
}

void FlatButton::OnLeftDown(wxMouseEvent&) {
  // Not skipped: the default handling would move the focus here.
  if (!IsEnabled()) return;
  down_ = true;
  hot_ = true;
  if (!HasCapture()) CaptureMouse();
  Refresh();
}

void FlatButton::EndPress() {
  down_ = false;
  if (HasCapture()) ReleaseMouse();
  Refresh();
}

void FlatButton::OnLeftUp(wxMouseEvent& event) {
  if (!down_) return;
  const bool click = Inside(event.GetPosition());
  EndPress();
  SetHot(click);
  if (!click) return;
  wxCommandEvent clicked(wxEVT_BUTTON, GetId());
  clicked.SetEventObject(this);
  // The handler may close the dialog this button is on, or even destroy the
  // button; a button that went off the screen with its window is no longer
  // under the pointer and must not show its edge when it comes back.
  wxWeakRef<FlatButton> self(this);
  ProcessWindowEvent(clicked);
  if (self && !IsShownOnScreen()) SetHot(false);
}

void FlatButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
  down_ = false;
  hot_ = false;
  Refresh();
}

}  // namespace quillbay
