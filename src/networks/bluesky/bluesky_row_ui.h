#pragma once
#include <string>

#include "posting/post_row_ui.h"

namespace quillbay {

struct BlueskyPost;

// The row's name and title for Bluesky.
RowLook BlueskyRowLook();
// What the row shows of a Bluesky post from `handle`.
RowContent BlueskyRowContent(const BlueskyPost& post, const std::string& handle);

// "Осталось 120 знаков из 300; 400 байт из 3000.", or what is over.
std::string CountText(const BlueskyPost& post);
// The link card the record carries, its picture still to come.
LinkCardContent BlueskyCard(const BlueskyPost& post);

}  // namespace quillbay
