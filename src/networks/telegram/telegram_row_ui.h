#pragma once
#include <string>

#include "posting/post_row_ui.h"
#include "services/share_address.h"

class wxTextCtrl;

namespace quillbay {

struct TelegramPost;

// The row's name and title for a Telegram channel.
RowLook TelegramRowLook();
// What the row shows of a message to `channel`: the text the markup
// leaves, as the channel shows it, and Telegram's count.
RowContent TelegramRowContent(const TelegramPost& post, const std::string& channel);
// The link preview Telegram draws under the message from the page at its
// address, its picture still to come.
LinkCardContent TelegramCard(const TelegramPost& post, const PostTexts& texts);
// The row's text as the channel shows it: the title bold, the address
// a link.
void ShowTelegramMarkup(wxTextCtrl& text, const TelegramPost& post);

// "Осталось 120 знаков из 4096 …", or what is over.
std::string TelegramCountText(const TelegramPost& post);

}  // namespace quillbay
