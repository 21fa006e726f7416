#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "services/share_address.h"

// A channel post for Telegram's sendMessage with parse_mode HTML: the title
// bold, the description, the address as a link and the hashtags, each text
// escaped, counted as Telegram counts a message once its entities are
// parsed.
namespace quillbay {

inline constexpr std::size_t kTelegramMessageLimit = 4096;

struct TelegramPost {
  std::string html;
  std::size_t length = 0;  // UTF-16 units of the text the markup leaves
  std::string previewUrl;  // the link preview's address; empty without one

  bool Fits() const { return length > 0 && length <= kTelegramMessageLimit; }
};

// The message for the texts; a description that makes it too long is
// shortened at a word boundary. The title, the address and the hashtags are
// never cut: when they alone are too long, the post does not fit.
TelegramPost BuildTelegramPost(const PostTexts& texts);

// The message of a text the user wrote for Telegram, as the channel will
// show it: everything the user typed is text ("<b>" stays "<b>"), every web
// address becomes a link and a first line that is the post's title is bold,
// as in the template's message. Never shortened: over the limit it does not
// fit. The blanks around it go, as Telegram drops them.
TelegramPost BuildEditedTelegramPost(const PostTexts& texts, std::string_view text);

// The text Telegram's HTML mode leaves of `html` (tags dropped, character
// references resolved), or nullopt for markup it would refuse: a tag other
// than b, strong, i, em, u, ins, s, strike, del, a, code, pre, span,
// tg-spoiler, blockquote, tg-emoji; a tag left open or closed out of turn;
// an unknown named reference.
std::optional<std::string> TelegramPlainText(std::string_view html);

// UTF-16 units of UTF-8 text.
std::size_t Utf16Length(std::string_view utf8);

}  // namespace quillbay
