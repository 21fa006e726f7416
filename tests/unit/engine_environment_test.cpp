#include "browser/engine_environment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quillbay {
namespace {

// Name=value pairs, in the order they are set.
std::vector<std::string> Chosen(bool hasRenderNode, const std::map<std::string, std::string>& set) {
  std::vector<std::string> chosen;
  for (const EnvironmentVariable& variable :
       EngineEnvironmentFor(hasRenderNode, [&](const std::string& name) -> const char* {
         const auto found = set.find(name);
         return found == set.end() ? nullptr : found->second.c_str();
       }))
    chosen.push_back(variable.name + "=" + variable.value);
  return chosen;
}

TEST(EngineEnvironment, WithoutAGpuTheGlPathIsLeftOutUnlessTheUserChoseOtherwise) {
  const std::string noDevice = std::string("WEBKIT_WEB_RENDER_DEVICE_FILE=") + kNoRenderDevice;
  struct Case {
    const char* what;
    bool hasRenderNode;
    std::map<std::string, std::string> set;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a GPU: the engine and the toolkit as they are", true, {}, {}},
      {"a GPU, whatever the user set", true, {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}, {}},
      {"no GPU",
       false,
       {},
       {"WEBKIT_DISABLE_DMABUF_RENDERER=1", "GDK_GL=disable", noDevice}},
      {"the user's own GL choice and device stay",
       false,
       {{"GDK_GL", "always"}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD129"}},
       {"WEBKIT_DISABLE_DMABUF_RENDERER=1"}},
      {"the renderer turned off by the user: the rest still follows",
       false,
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "yes"}},
       {"GDK_GL=disable", noDevice}},
      // That renderer's views draw with the toolkit's GL.
      {"the renderer turned on by the user", false, {{"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}}, {}},
      {"the renderer forced by the user", false, {{"WEBKIT_FORCE_DMABUF_RENDERER", "1"}}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Chosen(c.hasRenderNode, c.set), c.expected) << c.what;
}

}  // namespace
}  // namespace quillbay
