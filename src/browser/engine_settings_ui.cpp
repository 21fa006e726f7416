#include "browser/engine_settings_ui.h"

#include <webkit2/webkit2.h>

namespace quillbay {

void ApplyProgramContextSettings(WebKitWebContext* context) {
  // The services' add pages come back every round, so their scripts and
  // styles stay in the disk cache; the memory cache is the smaller one of a
  // program that shows a page or two at a time.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
}

WebKitWebView* NewWebViewWithProgramSettings(WebKitWebContext* context) {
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

}  // namespace quillbay
