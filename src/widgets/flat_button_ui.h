#pragma once
#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/control.h>

class wxDC;

namespace quillbay {

// A flat push button in the manner of the Windows toolkit's speed buttons,
// used for the service logos, the fill button and the name dialog's save
// button. It draws no border of its own until the pointer is over it; then a
// one-pixel raised edge, and a sunken one while the left button is held down
// over it. It shows either a bitmap, centred, or a caption, centred, in the
// control's font and foreground colour; a bitmap wins when both are given.
// Behind its content it paints the parent's background colour, so a button
// on a white column looks like part of the column.
//
// A click (left button pressed and released over the button) sends
// wxEVT_BUTTON with the button's id. Like a speed button it never takes the
// keyboard focus, neither on a click nor by Tab, so clicking it leaves the
// focus in the field the user was typing in.
class FlatButton : public wxControl {
 public:
  // The bitmap may come in several densities; the button shows the one that
  // fits the screen's scale factor at the size of the first.
  FlatButton(wxWindow* parent, wxWindowID id, const wxString& caption, const wxBitmapBundle& bitmap,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             const wxString& name = "FlatButton");

  void SetBitmap(const wxBitmapBundle& bitmap);
  // The bitmap at its own size (96 dpi).
  const wxBitmap& GetBitmap() const { return bitmap_; }
  // The bitmap drawn at the given scale factor: its pixels are `scale` times
  // as many, its size in the window stays that of GetBitmap().
  wxBitmap BitmapAtScale(double scale) const;

  // The caption is kept as given; "&" has no mnemonic meaning here.
  void SetLabel(const wxString& caption) override;
  wxString GetLabel() const override { return caption_; }

  // A tick in the bottom right corner, in the given colour, over the
  // button's own background: the blank corner right of a logo. Size and
  // position stay as they are.
  void SetTicked(bool ticked);
  bool IsTicked() const { return ticked_; }
  void SetTickColour(const wxColour& colour) { tickColour_ = colour; }

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }
  bool ShouldInheritColours() const override { return true; }

  // Whether the pointer is over the button, and whether it is held down
  // there; they decide the edge that Render draws.
  bool IsHot() const { return hot_; }
  bool IsDown() const { return down_ && hot_; }

  // Draws the whole button at the origin of `dc` at its current size and
  // state; the paint handler uses it, and so can a test on a memory DC.
  void Render(wxDC& dc) const;

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  void SetHot(bool hot);
  bool Inside(const wxPoint& point) const;
  void EndPress();

  wxString caption_;
  wxBitmapBundle bundle_;
  wxBitmap bitmap_;
  bool hot_ = false;
  bool down_ = false;
  bool ticked_ = false;
  wxColour tickColour_{*wxBLACK};
};

}  // namespace quillbay
