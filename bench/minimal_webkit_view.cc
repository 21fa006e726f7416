// The barest WebKitGTK 4.1 program, the yardstick of the start-up benchmark:
// one window of the main window's size, one view with the engine's defaults,
// one page from a file. Nothing else. With QB_START_TRACE set it writes the
// same start-up phases as the program does (see src/common/start_trace.h).
#include <time.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Trace(const char* phase) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "quillbay-trace %s %lld\n", phase,
               static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
}

gboolean OnDrawn(GtkWidget* view, cairo_t*, gpointer) {
  Trace("page-drawn");
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(OnDrawn), nullptr);
  return FALSE;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) {
    Trace("page-committed");
    g_signal_connect_after(view, "draw", G_CALLBACK(OnDrawn), nullptr);
  } else if (event == WEBKIT_LOAD_FINISHED) {
    Trace("page-finished");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool trace = std::getenv("QB_START_TRACE") != nullptr;
  if (trace) Trace("main");
  gtk_init(&argc, &argv);
  if (trace) Trace("toolkit-ready");
  if (argc < 2) {
    g_printerr("usage: %s PAGE-ADDRESS\n", argv[0]);
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 690, 824);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  if (trace) {
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  }
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  if (trace) Trace("window-shown");
  gtk_main();
  return 0;
}
