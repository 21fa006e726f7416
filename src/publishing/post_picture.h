#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "publishing/picture_fitting.h"

// A picture that goes with a post (the page's own or a file the blogger
// picked), made ready for one network, or said in Russian why it stays out.
namespace quillbay {

// A bigger file is refused before it is read: a picture to post is never
// near it, and a file this size is read into memory whole.
inline constexpr std::size_t kPictureFileByteLimit = 50 * 1000 * 1000;

struct PostPicture {
  std::string bytes;
  std::string mimeType;  // image/jpeg or image/png
  int width = 0;
  int height = 0;
};

// A picture made ready for a network, with its description for people who
// cannot see it (empty when the blogger left it so).
struct DescribedPicture {
  PostPicture picture;
  std::string alt;
};

struct PictureOutcome {
  std::optional<PostPicture> picture;
  std::string notice;  // in Russian, naming the picture; empty with a picture
};

// `name` is how the notice calls the picture: a file's name, an address.
PictureOutcome PreparePicture(const std::string& bytes, const std::string& name,
                              const PictureLimits& limits);
// A regular file of at most kPictureFileByteLimit bytes (a pipe or a device
// is never read: it could block or never end).
PictureOutcome PreparePictureFile(const std::filesystem::path& path, const PictureLimits& limits);

}  // namespace quillbay
