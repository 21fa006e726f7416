#include "publishing/link_card.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/app_error.h"
#include "services/share_address.h"

namespace quillbay {
namespace {

constexpr int kMaxDecodedSide = 4000;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The value of attribute `name` inside one tag's text, or nullopt.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
  const std::string lower = Lower(tag);
  std::size_t pos = 0;
  while ((pos = lower.find(name, pos)) != std::string::npos) {
    const bool startsWord = pos > 0 && (lower[pos - 1] == ' ' || lower[pos - 1] == '\t' ||
                                        lower[pos - 1] == '\n' || lower[pos - 1] == '\r');
    std::size_t at = pos + name.size();
    while (at < lower.size() && lower[at] == ' ') ++at;
    if (!startsWord || at >= lower.size() || lower[at] != '=') {
      pos += name.size();
      continue;
    }
    ++at;
    while (at < lower.size() && lower[at] == ' ') ++at;
    if (at >= tag.size()) return std::nullopt;
    if (tag[at] == '"' || tag[at] == '\'') {
      const std::size_t end = tag.find(tag[at], at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      return std::string(tag.substr(at + 1, end - at - 1));
    }
    const std::size_t end = tag.find_first_of(" \t\r\n>", at);
    return std::string(tag.substr(at, end == std::string_view::npos ? end : end - at));
  }
  return std::nullopt;
}

std::string DecodeEntities(std::string text) {
  static const std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&amp;", "&"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [entity, plain] : kEntities)
      if (text.compare(i, entity.size(), entity) == 0) {
        out += plain;
        i += entity.size();
        replaced = true;
        break;
      }
    if (!replaced) out += text[i++];
  }
  return out;
}

// An address resolved against the page's: absolute, scheme-relative,
// root-relative or relative to the page's folder.
std::optional<std::string> Resolved(std::string address, std::string_view pageUrl) {
  while (!address.empty() && (address.front() == ' ' || address.front() == '\n'))
    address.erase(0, 1);
  while (!address.empty() && (address.back() == ' ' || address.back() == '\n')) address.pop_back();
  if (address.empty() || address.size() > 2048) return std::nullopt;
  if (address.find_first_of(" \t\r\n\"<>") != std::string::npos) return std::nullopt;
  if (IsWebAddress(address)) return address;
  if (!IsWebAddress(pageUrl)) return std::nullopt;
  const std::size_t schemeEnd = pageUrl.find("://") + 3;
  const std::size_t hostEnd = std::min(pageUrl.find_first_of("/?#", schemeEnd), pageUrl.size());
  if (address.rfind("//", 0) == 0) return std::string(pageUrl.substr(0, schemeEnd - 2)) + address;
  if (address.find(':') != std::string::npos && address.find(':') < address.find('/'))
    return std::nullopt;  // another scheme (data:, javascript:…)
  if (address.front() == '/') return std::string(pageUrl.substr(0, hostEnd)) + address;
  std::string_view path =
      pageUrl.substr(0, std::min(pageUrl.find_first_of("?#", hostEnd), pageUrl.size()));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash < hostEnd) return std::string(path) + "/" + address;
  return std::string(path.substr(0, slash + 1)) + address;
}

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

void LimitSize(GdkPixbufLoader* loader, int width, int height, gpointer) {
  if (width <= kMaxDecodedSide && height <= kMaxDecodedSide) return;
  const double scale = static_cast<double>(kMaxDecodedSide) / std::max(width, height);
  gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(width * scale)),
                             std::max(1, static_cast<int>(height * scale)));
}

std::unique_ptr<GdkPixbuf, ObjectUnref> Decode(const std::string& bytes, std::string& format) {
  std::unique_ptr<GdkPixbufLoader, ObjectUnref> loader(gdk_pixbuf_loader_new());
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(LimitSize), nullptr);
  GError* error = nullptr;
  const bool written =
      gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                              bytes.size(), &error) &&
      gdk_pixbuf_loader_close(loader.get(), &error);
  if (error) g_error_free(error);
  if (!written) {
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    return nullptr;
  }
  GdkPixbufFormat* info = gdk_pixbuf_loader_get_format(loader.get());
  if (info) {
    gchar* name = gdk_pixbuf_format_get_name(info);
    format = name ? name : "";
    g_free(name);
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf) return nullptr;
  return std::unique_ptr<GdkPixbuf, ObjectUnref>(GDK_PIXBUF(g_object_ref(pixbuf)));
}

std::optional<std::string> Jpeg(GdkPixbuf* pixbuf) {
  // JPEG has no transparency: an image with alpha is laid on white first.
  std::unique_ptr<GdkPixbuf, ObjectUnref> flat;
  if (gdk_pixbuf_get_has_alpha(pixbuf)) {
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    flat.reset(gdk_pixbuf_composite_color_simple(pixbuf, w, h, GDK_INTERP_NEAREST, 255, 8, 0xFFFFFF,
                                                 0xFFFFFF));
    if (!flat) return std::nullopt;
    pixbuf = flat.get();
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const bool saved =
      gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", &error, "quality", "85", nullptr);
  if (error) g_error_free(error);
  if (!saved) return std::nullopt;
  std::string bytes(buffer, size);
  g_free(buffer);
  return bytes;
}

std::optional<std::string> Get(HttpExchanger& http, const std::string& url) {
  HttpExchange request;
  request.url = url;
  request.maxRedirects = 5;
  try {
    const HttpReply reply = http.Exchange(
        request, {std::chrono::seconds(5), std::chrono::seconds(10), 5 * 1024 * 1024});
    if (reply.status < 200 || reply.status > 299) return std::nullopt;
    return reply.body;
  } catch (const AppError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> OgImageAddress(std::string_view html, std::string_view pageUrl) {
  const std::string lower = Lower(html);
  std::size_t pos = 0;
  while ((pos = lower.find("<meta", pos)) != std::string::npos) {
    const std::size_t end = lower.find('>', pos);
    if (end == std::string::npos) break;
    const std::string_view tag = html.substr(pos + 5, end - pos - 5);
    pos = end;
    auto kind = Attribute(tag, "property");
    if (!kind) kind = Attribute(tag, "name");
    if (!kind || (Lower(*kind) != "og:image" && Lower(*kind) != "og:image:url")) continue;
    const auto content = Attribute(tag, "content");
    if (!content) continue;
    return Resolved(DecodeEntities(*content), pageUrl);
  }
  return std::nullopt;
}

std::optional<Thumbnail> FitThumbnail(const std::string& imageBytes, std::size_t maxBytes) {
  std::string format;
  const auto pixbuf = Decode(imageBytes, format);
  if (!pixbuf) return std::nullopt;
  if (imageBytes.size() <= maxBytes && (format == "jpeg" || format == "png"))
    return Thumbnail{imageBytes, "image/" + format};
  int width = gdk_pixbuf_get_width(pixbuf.get());
  int height = gdk_pixbuf_get_height(pixbuf.get());
  std::unique_ptr<GdkPixbuf, ObjectUnref> scaled(GDK_PIXBUF(g_object_ref(pixbuf.get())));
  for (int attempt = 0; attempt < 12; ++attempt) {
    const auto jpeg = Jpeg(scaled.get());
    if (!jpeg) return std::nullopt;
    if (jpeg->size() <= maxBytes) return Thumbnail{*jpeg, "image/jpeg"};
    // The bytes shrink roughly with the area.
    const double factor =
        std::min(0.9, std::sqrt(static_cast<double>(maxBytes) / jpeg->size()) * 0.95);
    width = std::max(1, static_cast<int>(width * factor));
    height = std::max(1, static_cast<int>(height * factor));
    scaled.reset(gdk_pixbuf_scale_simple(pixbuf.get(), width, height, GDK_INTERP_BILINEAR));
    if (!scaled) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Thumbnail> FetchThumbnail(HttpExchanger& http, std::string_view pageUrl) {
  if (!IsWebAddress(pageUrl)) return std::nullopt;
  const auto page = Get(http, std::string(pageUrl));
  if (!page) return std::nullopt;
  const auto image = OgImageAddress(*page, pageUrl);
  if (!image) return std::nullopt;
  const auto bytes = Get(http, *image);
  if (!bytes) return std::nullopt;
  return FitThumbnail(*bytes);
}

}  // namespace quillbay
