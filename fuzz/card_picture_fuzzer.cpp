// A link card's picture from whatever bytes a page's og:image gives: either a
// picture the program encoded itself, within the byte limit and readable
// again, or none and a reason to show; never the memory of a picture
// larger than the limits (libFuzzer's own memory limit reports that).
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "publishing/card_picture.h"

namespace {

using namespace quillbay;
using fuzz::Check;

bool Readable(const std::string& bytes, const char* type) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, nullptr);
  if (!loader) return false;
  const bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()),
                                            bytes.size(), nullptr) &&
                    gdk_pixbuf_loader_close(loader, nullptr) &&
                    gdk_pixbuf_loader_get_pixbuf(loader) != nullptr;
  if (!read) gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // A small limit, so that scaling down is reached by small inputs too.
  const std::size_t limit = 4000;
  const CardPicture picture = FitThumbnail(bytes, limit);
  if (!picture.thumbnail) {
    Check(!picture.missing.empty(), "a card without its picture says why");
    return 0;
  }
  const Thumbnail& thumbnail = *picture.thumbnail;
  Check(picture.missing.empty(), "a card with its picture has no reason for its absence");
  Check(thumbnail.bytes.size() <= limit, "a thumbnail is within the byte limit");
  Check(thumbnail.bytes != bytes, "a thumbnail is encoded again, never passed on");
  Check(thumbnail.mimeType == "image/jpeg" || thumbnail.mimeType == "image/png",
        "a thumbnail is a JPEG or a PNG");
  Check(Readable(thumbnail.bytes, thumbnail.mimeType == "image/png" ? "png" : "jpeg"),
        "a thumbnail reads again as what it says it is");
  return 0;
}
