#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/russian_counts.h"

// What the blogger chose to show with a network's post: no picture, the
// post's own (its page's og:image, as the link card takes it) or files of
// their own, each with its description for people who cannot see it. It is
// kept with the draft as one line of text.
namespace quillbay {

enum class PictureSource { kNone, kPage, kFiles };

struct ChosenFile {
  std::string path;
  std::string alt;  // empty: left without a description
  bool operator==(const ChosenFile&) const = default;
};

struct RowPictures {
  PictureSource source = PictureSource::kNone;
  std::string pageAlt;  // the description of the page's picture
  std::vector<ChosenFile> files;
  bool operator==(const RowPictures&) const = default;
};

// The choice as the draft keeps it, and read back; nullopt: not one this
// program wrote (a hand-edited or damaged entry), which is passed over.
// Files past `maxFiles` are left out on reading, so that a draft kept for a
// network that took more never sends more than it takes now.
std::string RowPicturesText(const RowPictures& pictures);
std::optional<RowPictures> ReadRowPictures(std::string_view text, std::size_t maxFiles = 10);

// "пост" after "из": "из 1 поста", "из 3 постов".
inline constexpr WordForms kPostWordGenitive{"поста", "постов", "постов", "поста"};

// What went besides the text, as the row's state says it after
// "опубликовано HH:MM": "2 картинки", "цепочка из 3 постов", both, or "".
std::string PostedDetail(std::size_t pictures, std::size_t posts);

}  // namespace quillbay
