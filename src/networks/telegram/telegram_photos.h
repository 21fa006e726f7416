#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "networks/telegram/telegram_channel.h"
#include "publishing/picture_fitting.h"
#include "publishing/post_picture.h"

// A Telegram post with pictures: one photo by sendPhoto, an album of up to
// ten by sendMediaGroup, the message as the caption when it fits.
namespace quillbay {

// A caption is cut by Telegram at 1024 characters of the text its markup
// leaves; an album takes 2 to 10 photos.
inline constexpr std::size_t kTelegramCaptionLimit = 1024;
inline constexpr std::size_t kTelegramAlbumLimit = 10;
// sendPhoto: at most 10 MB, width and height together at most 10000.
inline constexpr PictureLimits kTelegramPictureLimits{.maxBytes = 10 * 1000 * 1000,
                                                      .maxSideSum = 10000};

// Whether the message goes as the photos' caption: it fits 1024 characters
// once parsed. Otherwise the photos go first and the message after them.
bool GoesAsCaption(const TelegramPost& post);

struct TelegramPhotosResult {
  std::int64_t photoMessageId = 0;  // the photo's, or the album's first
  std::int64_t textMessageId = 0;   // the message after them; 0 when it is their caption
  std::string link;                 // to the first; empty for a private channel
};

// Sends the pictures (and the message, as their caption or after them) to
// the channel with the token kept for it. Telegram has no idempotency key:
// nothing is sent again from here, and an answer lost on the way is
// kMayHaveGoneOut (with the photos out, the message after them is not sent).
TelegramPhotosResult PublishTelegramPhotos(HttpExchanger& http, SecretStore& secrets,
                                           std::string_view api, std::string_view channel,
                                           const TelegramPost& post,
                                           const std::vector<DescribedPicture>& pictures,
                                           std::chrono::system_clock::time_point now);

}  // namespace quillbay
