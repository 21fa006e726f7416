#pragma once
#include <functional>
#include <string>
#include <vector>

namespace quillbay {

struct EnvironmentVariable {
  std::string name;
  std::string value;
};

// What the program sets in its own environment for the toolkit and the
// engine before either starts (the engine's web processes inherit it), so
// that a machine without a GPU does not set up GL drawing that nothing
// draws with. With a GPU render node, nothing: the engine and the toolkit
// use the GPU as they would anyway. Without one:
// - WEBKIT_DISABLE_DMABUF_RENDERER=1: the DMA-BUF renderer only sets up
//   buffers to hand a GPU's drawings over; the views draw without the GPU
//   path and have nothing to carry;
// - GDK_GL=disable: the toolkit then never opens GLX or EGL (on X11 it
//   would at start, only to choose the windows' visuals), and nothing in the
//   window draws with GL;
// - WEBKIT_WEB_RENDER_DEVICE_FILE names no device: the engine then does not
//   open an EGL display of its own in the program's process to ask which
//   render node the web processes should use (there is none to find).
// Loading the GL driver costs the program's process some 17 MiB (Mesa's
// software rasteriser and the LLVM it links); the web processes still draw
// as before. A variable already set (by the user) is left as it is; and
// when the user has turned the DMA-BUF renderer on (a
// WEBKIT_DISABLE_DMABUF_RENDERER of "0", or WEBKIT_FORCE_DMABUF_RENDERER),
// the toolkit keeps its GL, which that renderer's views draw with, and the
// engine finds its device itself.
// `lookup` gives a variable's value in the environment, or null when unset.
std::vector<EnvironmentVariable> EngineEnvironmentFor(
    bool hasRenderNode, const std::function<const char*(const std::string& name)>& lookup);

// A path that is never a device: the render node named when there is none.
inline constexpr const char* kNoRenderDevice = "/dev/dri/none";

}  // namespace quillbay
