#include <webkit2/webkit2.h>

#include <optional>
#include <set>
#include <string>

#include "browser/resource_scheme.h"
#include "common/embedded_resources.h"

namespace quillbay {
namespace {

const char* MimeTypeOf(std::string_view data) {
  if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
      static_cast<unsigned char>(data[1]) == 0xD8)
    return "image/jpeg";
  if (data.size() >= 8 && data.substr(1, 3) == "PNG") return "image/png";
  if (data.size() >= 2 && data.substr(0, 2) == "BM") return "image/bmp";
  return "text/html";
}

// At a device scale of 2 (or more) a picture drawn at double density
// ("<name>@2x") is served in its place: the page lays the image out at the
// size its <img> gives, so the extra pixels only make it sharper.
std::optional<std::string_view> FindForView(const std::string& name, WebKitWebView* view) {
  if (view && gtk_widget_get_scale_factor(GTK_WIDGET(view)) >= 2 &&
      name.find('@') == std::string::npos) {
    const auto dense = FindEmbeddedResource(name + "@2x");
    if (dense && MimeTypeOf(*dense) != std::string_view("text/html")) return dense;
  }
  return FindEmbeddedResource(name);
}

void Serve(WebKitURISchemeRequest* request) {
  const char* pathText = webkit_uri_scheme_request_get_path(request);
  std::string path = pathText ? pathText : "";
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto resource = FindForView(name, webkit_uri_scheme_request_get_web_view(request));
  if (!resource) {
    GError* error = g_error_new(g_quark_from_static_string("quillbay-resource"), 1,
                                "Resource %s not found", name.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The bytes live in the program file for its whole run: no copy needed.
  GInputStream* stream = g_memory_input_stream_new_from_data(
      resource->data(), static_cast<gssize>(resource->size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(resource->size()),
                                   MimeTypeOf(*resource));
  g_object_unref(stream);
}

extern "C" void ServeResource(WebKitURISchemeRequest* request, gpointer) {
  // No exception may cross the engine's callback.
  try {
    Serve(request);
  } catch (...) {
    GError* error = g_error_new_literal(g_quark_from_static_string("quillbay-resource"), 2,
                                        "Resource could not be served");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

}  // namespace

void RegisterResourceScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, "res", ServeResource, nullptr, nullptr);
}

}  // namespace quillbay
