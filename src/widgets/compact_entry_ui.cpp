#include "widgets/compact_entry_ui.h"

#include <gtk/gtk.h>
#include <wx/textctrl.h>

namespace quillbay {
namespace {

// The GtkEntry of a single-line text control: wx makes the entry the
// control's own widget, but look below it too in case that ever changes.
GtkWidget* FindEntry(GtkWidget* widget) {
  if (widget == nullptr) return nullptr;
  if (GTK_IS_ENTRY(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
    found = FindEntry(static_cast<GtkWidget*>(child->data));
  }
  g_list_free(children);
  return found;
}

}  // namespace

void MakeCompactEntry(wxTextCtrl* entry, const wxColour& border) {
  if (entry == nullptr) return;
  GtkWidget* widget = FindEntry(static_cast<GtkWidget*>(entry->GetHandle()));
  if (widget == nullptr) return;

  const wxString colour = border.GetAsString(wxC2S_HTML_SYNTAX);
  const wxString css = wxString::Format(
      "entry, entry:focus, entry:backdrop, entry:disabled {"
      " min-height: 0; padding: 0 2px; border-radius: 0;"
      " border: 1px solid %s; box-shadow: none; outline: none; }",
      colour);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.utf8_str(), -1, nullptr);
  // Above the theme and above wx's own font and colour rules' priority, so
  // the theme's frame cannot win; wx's rules touch other properties only.
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  g_object_unref(provider);

  gtk_widget_queue_resize(widget);
  entry->InvalidateBestSize();
}

}  // namespace quillbay
