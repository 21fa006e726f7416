#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "publishing/card_picture.h"
#include "publishing/http_exchange.h"

// The picture of a post's link card: the page's og:image, fetched and made
// small enough for the network.
namespace quillbay {

// The absolute http(s) address of the page's og:image (a <meta> with
// property or name "og:image"), resolved against the page's address; nullopt
// when the page names none or names another scheme.
std::optional<std::string> OgImageAddress(std::string_view html, std::string_view pageUrl);

// Fetches the page (http and https only, at most 5 redirects, 10 s and
// 5 MB each), then its og:image, and fits it. On any failure the card goes
// without a picture, and says why, rather than a post failing.
CardPicture FetchThumbnail(HttpExchanger& http, std::string_view pageUrl);

}  // namespace quillbay
