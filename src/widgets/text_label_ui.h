#pragma once
#include <wx/window.h>

#include <optional>

namespace quillbay {

// A label that sizes itself to its text and paints its own background: the
// parent's colour unless one is given. Unlike a native GTK label it is a
// window of its own, so it gets mouse moves, leaves and clicks (the link
// labels and the advert line need them).
class TextLabel : public wxWindow {
 public:
  TextLabel(wxWindow* parent, const wxString& name, const wxString& caption, const wxPoint& pos,
            const wxFont& font, const wxColour& colour,
            std::optional<wxColour> background = std::nullopt);

  void SetCaption(const wxString& caption);
  const wxString& Caption() const { return caption_; }

  void SetUnderlined(bool underlined);
  bool Underlined() const { return GetFont().GetUnderlined(); }

  void SetTextColour(const wxColour& colour);
  // An explicit background; until one is set the parent's colour shows.
  void SetBackground(const wxColour& colour);
  wxColour BackgroundShown() const;

  // Never a tab stop or a focus target.
  bool AcceptsFocus() const override { return false; }

 private:
  void FitToText();
  void OnPaint(wxPaintEvent& event);

  wxString caption_;
  std::optional<wxColour> background_;
};

}  // namespace quillbay
