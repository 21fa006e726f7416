#pragma once

#include <string_view>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GdkPixbuf GdkPixbuf;

namespace quillbay {

// A picture of a page the program shows itself, painted over the engine's
// view where the page has it, from the view's first drawing on: the web
// process takes a while to draw the page, and until then the window shows
// the picture already. Once the next page other than about:blank has
// finished loading and the view has had two frames more to draw it, the
// view shows only what the engine drew.
class EarlyPicture {
 public:
  // `encoded` is the picture's file (any format gdk-pixbuf reads); x and y
  // are its place in the page, in CSS pixels.
  EarlyPicture(WebKitWebView* view, std::string_view encoded, int x, int y);
  ~EarlyPicture();
  EarlyPicture(const EarlyPicture&) = delete;
  EarlyPicture& operator=(const EarlyPicture&) = delete;

  bool Showing() const { return pixbuf_ != nullptr; }

  // Connected to the view's signals; public so the C callbacks can reach them.
  void Paint(void* cairo);
  void OnLoadFinished();
  bool OnFrame();

 private:
  void Stop();

  WebKitWebView* view_;
  GdkPixbuf* pixbuf_ = nullptr;
  int x_, y_;
  unsigned tick_ = 0;
  int framesLeft_ = 2;
};

}  // namespace quillbay
