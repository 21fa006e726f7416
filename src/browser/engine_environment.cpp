#include "browser/engine_environment.h"

#include <string_view>

namespace quillbay {

std::vector<EnvironmentVariable> EngineEnvironmentFor(
    bool hasRenderNode, const std::function<const char*(const std::string& name)>& lookup) {
  if (hasRenderNode) return {};
  std::vector<EnvironmentVariable> chosen;
  const char* disableDmaBuf = lookup("WEBKIT_DISABLE_DMABUF_RENDERER");
  const bool dmaBufForced = lookup("WEBKIT_FORCE_DMABUF_RENDERER") != nullptr;
  if (!disableDmaBuf && !dmaBufForced)
    chosen.push_back({"WEBKIT_DISABLE_DMABUF_RENDERER", "1"});
  // The engine reads any value but "0" as off.
  const bool dmaBufOff =
      !dmaBufForced && (!disableDmaBuf || std::string_view(disableDmaBuf) != "0");
  if (!dmaBufOff) return chosen;
  if (!lookup("GDK_GL")) chosen.push_back({"GDK_GL", "disable"});
  if (!lookup("WEBKIT_WEB_RENDER_DEVICE_FILE"))
    chosen.push_back({"WEBKIT_WEB_RENDER_DEVICE_FILE", kNoRenderDevice});
  return chosen;
}

}  // namespace quillbay
