#include "window/service_logo_ui.h"

#include <wx/dcmemory.h>

#include <algorithm>

#include "widgets/fonts_ui.h"

namespace quillbay {
namespace {

// At 1x: a 12-pixel square, 5 pixels of air, the name in bold 14-pixel
// Arial, 20 pixels high in all, as tall as the thirteen's logos.
constexpr int kHeight = 20;
constexpr int kSquare = 12;
constexpr int kGap = 5;
constexpr int kTextHeight = 14;

// Text can only be measured on a DC with a font set, so a throwaway 1x1 bitmap serves as the
// surface.
int TextWidth(const wxString& name, int scale) {
  wxBitmap probe(1, 1);
  wxMemoryDC dc(probe);
  dc.SetFont(PixelFont("Arial", kTextHeight * scale, true));
  return dc.GetTextExtent(name).x;
}

wxBitmap Draw(const wxString& name, const wxColour& colour, int width, int scale) {
  wxBitmap bitmap(width * scale, kHeight * scale, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(colour));
  dc.DrawRectangle(0, (kHeight - kSquare) / 2 * scale, kSquare * scale, kSquare * scale);
  dc.SetFont(PixelFont("Arial", kTextHeight * scale, true));
  dc.SetTextForeground(colour);
  const int textLeft = (kSquare + kGap) * scale;
  const wxSize extent = dc.GetTextExtent(name);
  // When `maxWidth` cut the width, the name ends at the right edge instead of shrinking.
  dc.SetClippingRegion(textLeft, 0, width * scale - textLeft, kHeight * scale);
  dc.DrawText(name, textLeft, (kHeight * scale - extent.y) / 2);
  dc.DestroyClippingRegion();
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

wxBitmapBundle DrawnServiceLogo(const wxString& name, const wxColour& colour, int maxWidth) {
  // A name 60 pixels wide needs 12 + 5 + 60 + 1 = 78; with a `maxWidth` of 70 the bitmaps are
  // 70x20 and 140x40.
  const int width = std::min(maxWidth, kSquare + kGap + TextWidth(name, 1) + 1);
  return wxBitmapBundle::FromBitmaps(Draw(name, colour, width, 1), Draw(name, colour, width, 2));
}

}  // namespace quillbay
