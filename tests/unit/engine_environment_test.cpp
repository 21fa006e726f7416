#include "browser/engine_environment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillbay {
namespace {

// Name=value pairs, in the order they are set, and whether the program's own
// process goes without EGL.
std::pair<std::vector<std::string>, bool> Chosen(bool hasRenderNode,
                                                 const std::map<std::string, std::string>& set) {
  const EngineEnvironment chosen =
      EngineEnvironmentFor(hasRenderNode, [&](const std::string& name) -> const char* {
        const auto found = set.find(name);
        return found == set.end() ? nullptr : found->second.c_str();
      });
  std::vector<std::string> variables;
  for (const EnvironmentVariable& variable : chosen.variables)
    variables.push_back(variable.name + "=" + variable.value);
  return {variables, chosen.ownProcessWithoutEgl};
}

TEST(EngineEnvironment, WithoutAGpuTheGlPathIsLeftOutUnlessTheUserChoseOtherwise) {
  struct Case {
    const char* what;
    bool hasRenderNode;
    std::map<std::string, std::string> set;
    std::vector<std::string> variables;
    bool ownProcessWithoutEgl;
  };
  const Case cases[] = {
      {"a GPU: the engine and the toolkit as they are", true, {}, {}, false},
      {"a GPU, whatever the user set", true, {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}, {}, false},
      {"no GPU", false, {}, {"WEBKIT_DISABLE_DMABUF_RENDERER=1", "GDK_GL=disable"}, true},
      {"the user's own GL choice stays",
       false,
       {{"GDK_GL", "always"}},
       {"WEBKIT_DISABLE_DMABUF_RENDERER=1"},
       true},
      {"the user's own EGL drivers stay",
       false,
       {{"__EGL_VENDOR_LIBRARY_FILENAMES", "/usr/share/glvnd/egl_vendor.d/50_mesa.json"}},
       {"WEBKIT_DISABLE_DMABUF_RENDERER=1", "GDK_GL=disable"},
       false},
      {"the user's own EGL driver folders stay",
       false,
       {{"__EGL_VENDOR_LIBRARY_DIRS", "/usr/share/glvnd/egl_vendor.d"}},
       {"WEBKIT_DISABLE_DMABUF_RENDERER=1", "GDK_GL=disable"},
       false},
      {"the renderer turned off by the user: the rest still follows",
       false,
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "yes"}},
       {"GDK_GL=disable"},
       true},
      // That renderer's views draw with the toolkit's GL and the engine's EGL.
      {"the renderer turned on by the user",
       false,
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}},
       {},
       false},
      {"the renderer forced by the user",
       false,
       {{"WEBKIT_FORCE_DMABUF_RENDERER", "1"}},
       {},
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Chosen(c.hasRenderNode, c.set), std::make_pair(c.variables, c.ownProcessWithoutEgl))
        << c.what;
}

}  // namespace
}  // namespace quillbay
