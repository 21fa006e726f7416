#include "instance/window_activation_ui.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <cstdlib>
#include <cstring>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace quillbay {
namespace {

// An X11 startup id ends in "_TIME<server time of the user's action>"; the
// window manager lets a window take the focus for an action that recent.
guint32 TimeOfStartupId(const std::string& id) {
  const auto at = id.rfind("_TIME");
  if (at == std::string::npos) return GDK_CURRENT_TIME;
  return static_cast<guint32>(std::strtoul(id.c_str() + at + 5, nullptr, 10));
}

}  // namespace

void PresentWithActivationToken(wxTopLevelWindow& window, const std::string& token) {
  if (window.IsIconized()) window.Iconize(false);
  GtkWindow* gtkWindow = GTK_WINDOW(window.GetHandle());
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(gtkWindow));
  guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_WAYLAND
  // GDK hands the display's startup id to xdg-activation at the next focus
  // request; without one it asks the compositor for a token itself.
  if (GDK_IS_WAYLAND_DISPLAY(display) && !token.empty())
    gdk_wayland_display_set_startup_notification_id(display, token.c_str());
#endif
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) {
    if (!token.empty()) {
      // Sets the window's user time from the id and ends the launch feedback.
      gtk_window_set_startup_id(gtkWindow, token.c_str());
      time = TimeOfStartupId(token);
    }
    // GTK would otherwise date the request by this program's last input
    // event, older than the focus change that the user made since, and the X
    // server drops a focus request older than that. The user's new start is
    // the action that asks for the focus now.
    if (time == GDK_CURRENT_TIME)
      time = gdk_x11_get_server_time(gtk_widget_get_window(GTK_WIDGET(gtkWindow)));
  }
#endif
  gtk_window_present_with_time(gtkWindow, time);
}

wxTopLevelWindow* WindowToPresent(wxTopLevelWindow* mainWindow) {
  for (wxWindow* candidate : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<wxDialog*>(candidate);
    if (dialog && dialog->IsModal() && dialog->IsShown()) return dialog;
  }
  if (mainWindow && mainWindow->IsShown() && !mainWindow->IsBeingDeleted()) return mainWindow;
  return nullptr;
}

}  // namespace quillbay
