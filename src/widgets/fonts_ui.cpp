#include "widgets/fonts_ui.h"

namespace quillbay {

wxString SubstituteFace(const wxString& face) {
  if (face.CmpNoCase("Arial") == 0 || face.CmpNoCase("MS Sans Serif") == 0) {
    return "Liberation Sans";
  }
  return face;
}

wxFont PixelFont(const wxString& face, int pixelHeight, bool bold, bool underline) {
  // A fractional point size rather than wxFont::SetPixelSize: the latter
  // searches for a size whose whole line height (ascent plus descent) is the
  // given height, which is a smaller font than the em height meant here.
  return wxFont(wxFontInfo(pixelHeight * 72.0 / 96.0)
                    .FaceName(SubstituteFace(face))
                    .Bold(bold)
                    .Underlined(underline));
}

}  // namespace quillbay
