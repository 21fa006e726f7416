#include "browser/program_fonts_ui.h"

#include <webkit2/webkit2.h>

namespace quillbay {
namespace {

// Faces of the package fonts-liberation (the window's own fonts are
// "Liberation Sans" as well, see widgets/fonts_ui.h).
constexpr const char* kSansFace = "Liberation Sans";
constexpr const char* kSerifFace = "Liberation Serif";
constexpr const char* kMonospaceFace = "Liberation Mono";

}  // namespace

void UseProgramFonts(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_default_font_family(settings, kSansFace);
  webkit_settings_set_sans_serif_font_family(settings, kSansFace);
  webkit_settings_set_serif_font_family(settings, kSerifFace);
  webkit_settings_set_monospace_font_family(settings, kMonospaceFace);
  // No cursive, fantasy or emoji faces come with the package: their text is
  // still laid out, in the nearest face it has.
  webkit_settings_set_cursive_font_family(settings, kSerifFace);
  webkit_settings_set_fantasy_font_family(settings, kSansFace);
  webkit_settings_set_pictograph_font_family(settings, kSansFace);
}

}  // namespace quillbay
