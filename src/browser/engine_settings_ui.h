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
// so the engine never sets up what the defaults would need first. The view
// made by PrepareProgramWebView(), if one waits for this context, is handed
// over instead (already loading an empty page).
WebKitWebView* NewWebViewWithProgramSettings(WebKitWebContext* context);

// The engine's environment, set before anything of the toolkit or the engine
// starts (its web processes inherit it): on a machine without a GPU render
// node the engine's DMA-BUF renderer is turned off
// (WEBKIT_DISABLE_DMABUF_RENDERER=1), which only sets up buffers to hand a
// GPU's drawings over and, with the views drawing without the GPU path, has
// nothing to carry. A variable the user has set is left as it is.
void ChooseEngineEnvironment();

// Starts the engine ahead of the window: makes the program's context and its
// first view, and has it load an empty page, so the engine launches its
// network and web processes while the window is built and the settings are
// read. Called once, first thing at start-up.
void PrepareProgramWebView();

}  // namespace quillbay
