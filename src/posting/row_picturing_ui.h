#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "publishing/row_pictures.h"

namespace quillbay {

class PostRow;

// A row's chosen pictures, kept with the post's draft through the window:
// shown again for the post of the same address (after a restart too), and
// gone with the round.
class RowPicturing {
 public:
  using Kept = std::function<std::optional<std::string>(std::string_view id, std::string_view url)>;
  using Keep =
      std::function<void(std::string_view id, std::string_view url, std::optional<std::string>)>;

  RowPicturing() = default;
  // `kept` and `keep` from the window's services; without them nothing is
  // kept.
  RowPicturing(std::string id, Kept kept, Keep keep);

  // The row offers "картинка" with at most `maxFiles` files.
  void Offer(PostRow& row, std::size_t maxFiles);
  // The row shows the post of `url`: the pictures kept for it, if any.
  void Load(const std::string& url);
  // What goes with the post now.
  RowPictures Chosen() const;

 private:
  std::string id_;
  Kept kept_;
  Keep keep_;
  std::string url_;
  PostRow* row_ = nullptr;
};

}  // namespace quillbay
