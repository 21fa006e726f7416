#pragma once
#include <functional>
#include <string>
#include <vector>

namespace quillbay {

struct EnvironmentVariable {
  std::string name;
  std::string value;
};

// What the program chooses for the toolkit and the engine before either
// starts. With a GPU render node, nothing: both use the GPU as they would
// anyway. Without one, no GL drawing that nothing draws with:
// - WEBKIT_DISABLE_DMABUF_RENDERER=1: the DMA-BUF renderer only sets up
//   buffers to hand a GPU's drawings over; the views draw without the GPU
//   path and have nothing to carry;
// - GDK_GL=disable: the toolkit then never opens GLX or EGL (on X11 it
//   would at start, only to choose the windows' visuals), and nothing in the
//   window draws with GL;
// - the program's own process finds no EGL driver (`ownProcessWithoutEgl`):
//   the engine opens an EGL display there only to ask which render node the
//   web processes should use, and there is none to find. The display is
//   still made, and fails: making it is also what starts the engine's
//   reading of the desktop's settings for the pages (the form fields' font
//   among them), which naming no render device in
//   WEBKIT_WEB_RENDER_DEVICE_FILE would skip. The web processes find the
//   drivers as before (the engine's older releases draw through one there).
// Loading the GL driver costs the program's process some 17 to 32 MiB
// (Mesa's software rasteriser and the LLVM it links). A variable already set
// (by the user) is left as it is; and when the user has turned the DMA-BUF
// renderer on (a WEBKIT_DISABLE_DMABUF_RENDERER of "0", or
// WEBKIT_FORCE_DMABUF_RENDERER), whose views draw with the toolkit's GL and
// the engine's EGL display, both stay.
struct EngineEnvironment {
  std::vector<EnvironmentVariable> variables;  // to set, for every process
  bool ownProcessWithoutEgl = false;
};

// `lookup` gives a variable's value in the environment, or null when unset.
EngineEnvironment EngineEnvironmentFor(
    bool hasRenderNode, const std::function<const char*(const std::string& name)>& lookup);

}  // namespace quillbay
