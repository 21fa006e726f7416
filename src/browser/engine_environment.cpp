#include "browser/engine_environment.h"

#include <string_view>

namespace quillbay {

EngineEnvironment EngineEnvironmentFor(
    bool hasRenderNode, const std::function<const char*(const std::string& name)>& lookup) {
  EngineEnvironment chosen;
  if (hasRenderNode) return chosen;
  const char* disableDmaBuf = lookup("WEBKIT_DISABLE_DMABUF_RENDERER");
  const bool dmaBufForced = lookup("WEBKIT_FORCE_DMABUF_RENDERER") != nullptr;
  if (!disableDmaBuf && !dmaBufForced)
    chosen.variables.push_back({"WEBKIT_DISABLE_DMABUF_RENDERER", "1"});
  // The engine reads any value but "0" as off.
  const bool dmaBufOff =
      !dmaBufForced && (!disableDmaBuf || std::string_view(disableDmaBuf) != "0");
  if (!dmaBufOff) return chosen;
  if (!lookup("GDK_GL")) chosen.variables.push_back({"GDK_GL", "disable"});
  // The user's own choice of EGL drivers holds.
  chosen.ownProcessWithoutEgl =
      !lookup("__EGL_VENDOR_LIBRARY_FILENAMES") && !lookup("__EGL_VENDOR_LIBRARY_DIRS");
  return chosen;
}

}  // namespace quillbay
