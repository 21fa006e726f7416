#include "browser/web_context_ui.h"

#include <webkit2/webkit2.h>

#include <cstdio>

#include "browser/engine_settings_ui.h"
#include "browser/resource_scheme.h"
#include "browser/website_data.h"
#include "common/product.h"

namespace quillbay {
namespace {

WebKitWebContext* g_context = nullptr;

WebKitWebContext* MakeContext() {
  const WebsiteDataPlaces places = PrepareWebsiteDataPlaces();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", places.dataFolder.empty() ? nullptr : places.dataFolder.c_str(),
      "base-cache-directory", places.cacheFolder.empty() ? nullptr : places.cacheFolder.c_str(),
      nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  if (!places.cookieFile.empty()) {
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(manager), places.cookieFile.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  } else {
    std::fprintf(stderr, "%s: cookies are kept in memory for this run only (%s)\n", kProductName,
                 places.problem.c_str());
  }
  g_object_unref(manager);
  RegisterResourceScheme(context);
  ApplyProgramContextSettings(context);
  return context;
}

}  // namespace

WebKitWebContext* ProgramWebContext() {
  if (!g_context) g_context = MakeContext();
  return g_context;
}

void CloseProgramWebContext() {
  if (!g_context) return;
  g_object_unref(g_context);
  g_context = nullptr;
}

}  // namespace quillbay
