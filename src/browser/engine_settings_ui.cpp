#include "browser/engine_settings_ui.h"

#include <EGL/egl.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>

#include "browser/engine_environment.h"
#include "browser/web_context_ui.h"

namespace quillbay {
namespace {

// The view made ahead of the window (a floating reference, as a new view
// has) and its context.
WebKitWebView* g_preparedView = nullptr;
WebKitWebContext* g_preparedContext = nullptr;
// The variables ChooseEngineEnvironment() set.
std::vector<std::string> g_engineVariables;

WebKitWebView* NewView(WebKitWebContext* context) {
  WebKitSettings* settings = webkit_settings_new();
  // Without a GPU the compositing path draws through a software GL
  // rasteriser: a large share of the engine's memory and start-up for pages
  // that have nothing to composite.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The program has no Back: a page left is seldom shown again (only by a
  // page's own history.back()), and then it is loaded anew instead of being
  // kept in memory, with its web process, all along.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  // The services' forms and the built-in pages play no media and draw no 3D.
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
  webkit_settings_set_enable_media(settings, FALSE);
  webkit_settings_set_enable_mediasource(settings, FALSE);
  webkit_settings_set_enable_media_capabilities(settings, FALSE);
  webkit_settings_set_enable_encrypted_media(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  g_object_unref(settings);
  return view;
}

bool HasRenderNode() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

}  // namespace

void ChooseEngineEnvironment() {
  const EngineEnvironment chosen = EngineEnvironmentFor(
      HasRenderNode(), [](const std::string& name) { return std::getenv(name.c_str()); });
  for (const EnvironmentVariable& variable : chosen.variables) {
    setenv(variable.name.c_str(), variable.value.c_str(), 0);
    g_engineVariables.push_back(variable.name);
  }
  if (chosen.ownProcessWithoutEgl) {
    // The EGL library (glvnd) reads its list of drivers once, at a process's
    // first EGL call. Made here with a list of none, that call leaves this
    // process without EGL for good, and the engine's display here fails at
    // once, as on a machine without EGL. The list is taken back before
    // anything else starts, so the web processes, which inherit this
    // environment, find the drivers as usual.
    setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null", 1);
    eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
  }
}

const std::vector<std::string>& EngineEnvironmentNames() { return g_engineVariables; }

void ApplyProgramContextSettings(WebKitWebContext* context) {
  // The services' add pages come back every round, so their scripts and
  // styles stay in the disk cache; the memory cache is the smaller one of a
  // program that shows a page or two at a time.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
}

WebKitWebView* NewWebViewWithProgramSettings(WebKitWebContext* context) {
  if (g_preparedView && g_preparedContext == context) {
    WebKitWebView* view = g_preparedView;
    g_preparedView = nullptr;
    g_preparedContext = nullptr;
    return view;
  }
  return NewView(context);
}

void PrepareProgramWebView() {
  if (g_preparedView) return;
  g_preparedContext = ProgramWebContext();
  g_preparedView = NewView(g_preparedContext);
  webkit_web_view_load_uri(g_preparedView, "about:blank");
}

}  // namespace quillbay
