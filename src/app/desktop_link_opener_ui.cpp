#include "app/desktop_link_opener_ui.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "browser/engine_settings_ui.h"
#include "services/share_address.h"

namespace quillbay {
namespace {

// The programs the desktop starts for the user run in the user's
// environment: without the variables the program set for its own engine
// and toolkit.
GAppLaunchContext* UsersLaunchContext() {
  GdkDisplay* display = gdk_display_get_default();
  GAppLaunchContext* context =
      display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display))
              : g_app_launch_context_new();
  for (const std::string& name : EngineEnvironmentNames())
    g_app_launch_context_unsetenv(context, name.c_str());
  return context;
}

// The desktop's own program for the address's scheme (or the folder's type),
// which answers at once when there is none.
bool LaunchDefaultFor(const std::string& uri) {
  GAppLaunchContext* context = UsersLaunchContext();
  GError* error = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(uri.c_str(), context, &error);
  if (error) g_error_free(error);
  g_object_unref(context);
  return launched;
}

// xdg-open, which some desktops answer where the toolkit's list of programs
// has none; the address or path is its one argument. Started without waiting,
// so it counts as opened once it runs.
bool SpawnXdgOpen(const std::string& target) {
  gchar** environment = g_get_environ();
  for (const std::string& name : EngineEnvironmentNames())
    environment = g_environ_unsetenv(environment, name.c_str());
  gchar* command = g_strdup("xdg-open");
  gchar* argument = g_strdup(target.c_str());
  gchar* argv[] = {command, argument, nullptr};
  const bool started =
      g_spawn_async(nullptr, argv, environment,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, nullptr);
  g_free(argument);
  g_free(command);
  g_strfreev(environment);
  return started;
}

}  // namespace

bool DesktopLinkOpener::Open(const std::string& address) {
  if (LaunchDefaultFor(address)) return true;
  // Other schemes (mail) count as opened only when the desktop has a program
  // for them.
  return IsWebAddress(address) && SpawnXdgOpen(address);
}

void OpenFolderOnDesktop(const std::string& folder) {
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  const bool launched = uri && LaunchDefaultFor(uri);
  g_free(uri);
  if (!launched) SpawnXdgOpen(folder);
}

}  // namespace quillbay
