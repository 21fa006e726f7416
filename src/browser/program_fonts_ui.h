#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace quillbay {

// Gives the engine's font families (the page's default, serif, sans-serif,
// monospace, and the rarer generic ones) named faces of the Liberation set,
// which the package depends on. Left to the engine's own defaults, the
// generic families depend on the system's font configuration: with the
// Liberation fonts alone, WebKitGTK lays text in them out in boxes of zero
// height, and a click on an inline link lands on the page's body. Views
// opened from a page share these settings with it.
void UseProgramFonts(WebKitWebView* view);

}  // namespace quillbay
