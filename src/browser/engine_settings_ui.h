#pragma once
#include <string>
#include <vector>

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

// The engine's and the toolkit's environment (EngineEnvironmentFor()), set
// before anything of either starts; its web processes inherit it. Call once,
// first thing in main, while no other thread runs and before anything of
// EGL was used.
void ChooseEngineEnvironment();

// The names of the variables ChooseEngineEnvironment() set: they are the
// program's own, and programs it starts on the desktop go without them.
const std::vector<std::string>& EngineEnvironmentNames();

// Starts the engine ahead of the window: makes the program's context and its
// first view, and has it load an empty page, so the engine launches its
// network and web processes while the window is built and the settings are
// read. Called once, first thing at start-up.
void PrepareProgramWebView();

}  // namespace quillbay
