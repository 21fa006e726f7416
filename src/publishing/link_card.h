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

// What a page says of itself for the cards a server draws from it: og:title,
// og:description and og:site_name, else its <title> and its description
// meta; empty where it says nothing.
struct PageCard {
  std::string title;
  std::string description;
  std::string siteName;
};
PageCard PageCardOf(std::string_view html);

// Fetches the page (http and https only, at most 5 redirects, 10 s and
// 5 MB each), then its og:image, and fits it. On any failure the card goes
// without a picture, and says why, rather than a post failing. `page`, when
// given, gets what the page says of itself once it has loaded.
CardPicture FetchThumbnail(HttpExchanger& http, std::string_view pageUrl, PageCard* page = nullptr);

}  // namespace quillbay
