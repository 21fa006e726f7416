#include "browser/early_picture_ui.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace quillbay {
namespace {

gboolean OnDraw(GtkWidget*, cairo_t* cairo, gpointer self) {
  static_cast<EarlyPicture*>(self)->Paint(cairo);
  return FALSE;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  const char* uri = webkit_web_view_get_uri(view);
  if (event == WEBKIT_LOAD_FINISHED && uri && std::string_view(uri) != "about:blank")
    static_cast<EarlyPicture*>(self)->OnLoadFinished();
}

gboolean OnTick(GtkWidget*, GdkFrameClock*, gpointer self) {
  return static_cast<EarlyPicture*>(self)->OnFrame() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace

EarlyPicture::EarlyPicture(WebKitWebView* view, std::string_view encoded, int x, int y)
    : view_(view), x_(x), y_(y) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(encoded.data()),
                                            encoded.size(), nullptr) &&
                    gdk_pixbuf_loader_close(loader, nullptr);
  if (GdkPixbuf* pixbuf = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr)
    pixbuf_ = GDK_PIXBUF(g_object_ref(pixbuf));
  else
    gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  if (!pixbuf_) return;
  g_signal_connect_after(view_, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect_after(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  gtk_widget_queue_draw(GTK_WIDGET(view_));
}

EarlyPicture::~EarlyPicture() { Stop(); }

void EarlyPicture::Paint(void* cairo) {
  if (!pixbuf_) return;
  auto* cr = static_cast<cairo_t*>(cairo);
  // The page's CSS pixels are the view's at its zoom level.
  const double zoom = webkit_web_view_get_zoom_level(view_);
  cairo_save(cr);
  cairo_scale(cr, zoom, zoom);
  gdk_cairo_set_source_pixbuf(cr, pixbuf_, x_, y_);
  cairo_paint(cr);
  cairo_restore(cr);
}

void EarlyPicture::OnLoadFinished() {
  if (!pixbuf_ || tick_) return;
  // The engine draws the page it has just finished within a frame or two.
  tick_ = gtk_widget_add_tick_callback(GTK_WIDGET(view_), OnTick, this, nullptr);
}

bool EarlyPicture::OnFrame() {
  if (--framesLeft_ > 0) return true;
  tick_ = 0;
  Stop();
  return false;
}

void EarlyPicture::Stop() {
  if (!pixbuf_) return;
  if (tick_) gtk_widget_remove_tick_callback(GTK_WIDGET(view_), tick_);
  tick_ = 0;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(pixbuf_);
  pixbuf_ = nullptr;
  gtk_widget_queue_draw(GTK_WIDGET(view_));
}

}  // namespace quillbay
