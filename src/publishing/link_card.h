#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "publishing/http_exchange.h"

// The picture of a post's link card: the page's og:image, fetched and made
// small enough for the network.
namespace quillbay {

inline constexpr std::size_t kThumbnailByteLimit = 1000000;

// The absolute http(s) address of the page's og:image (a <meta> with
// property or name "og:image"), resolved against the page's address; nullopt
// when the page names none or names another scheme.
std::optional<std::string> OgImageAddress(std::string_view html, std::string_view pageUrl);

struct Thumbnail {
  std::string bytes;
  std::string mimeType;  // image/jpeg or image/png
};

// The image as it is when it is a JPEG or PNG within `maxBytes`; otherwise
// decoded (never larger than 4000 pixels a side in memory) and encoded as a
// JPEG, scaled down until it fits. nullopt for bytes that are no image.
std::optional<Thumbnail> FitThumbnail(const std::string& imageBytes,
                                      std::size_t maxBytes = kThumbnailByteLimit);

// Fetches the page (http and https only, at most 5 redirects, 10 s and
// 5 MB each), then its og:image, and fits it. nullopt on any failure: a card
// goes without a picture rather than a post failing.
std::optional<Thumbnail> FetchThumbnail(HttpExchanger& http, std::string_view pageUrl);

}  // namespace quillbay
