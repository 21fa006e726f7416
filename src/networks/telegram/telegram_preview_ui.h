#pragma once
#include <string>

#include "posting/post_preview_ui.h"

class wxTextCtrl;

namespace quillbay {

struct TelegramPost;

// The preview's name and title for a Telegram channel.
PreviewLook TelegramPreviewLook();
// What the preview shows of a message to `channel`: the text the markup
// leaves, as the channel shows it, and Telegram's count.
PreviewContent TelegramPreviewContent(const TelegramPost& post, const std::string& channel);
// The preview's text as the channel shows it: the title bold, the address
// a link.
void ShowTelegramMarkup(wxTextCtrl& text, const TelegramPost& post);

// "Осталось 120 знаков из 4096 …", or what is over.
std::string TelegramCountText(const TelegramPost& post);

}  // namespace quillbay
