#pragma once

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace quillbay {

// The engine's settings chosen for this program, which shows short pages and
// the services' forms, not videos, games or long browsing sessions: drawing
// without the GPU path, a small cache, no back-forward page cache and none of
// the media and 3D features those pages never use. Pages look as they do with
// the engine's defaults.

// Applied once, to the program's engine context as it is made.
void ApplyProgramContextSettings(WebKitWebContext* context);

// A new view in the context with the program's view settings from the start,
// so the engine never sets up what the defaults would need first.
WebKitWebView* NewWebViewWithProgramSettings(WebKitWebContext* context);

}  // namespace quillbay
