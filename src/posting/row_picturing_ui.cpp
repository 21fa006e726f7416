#include "posting/row_picturing_ui.h"

#include "posting/post_row_ui.h"

namespace quillbay {

RowPicturing::RowPicturing(std::string id, Kept kept, Keep keep)
    : id_(std::move(id)), kept_(std::move(kept)), keep_(std::move(keep)) {}

void RowPicturing::Offer(PostRow& row, std::size_t maxFiles) {
  row_ = &row;
  row.OfferPictures(maxFiles, [this](const RowPictures& chosen) {
    if (!keep_) return;
    // No choice is kept as none: the draft carries nothing for the row.
    if (chosen == RowPictures{})
      keep_(id_, url_, std::nullopt);
    else
      keep_(id_, url_, RowPicturesText(chosen));
  });
}

void RowPicturing::Load(const std::string& url) {
  url_ = url;
  if (!row_ || !row_->Pictures()) return;
  RowPicturesPanel& panel = *row_->Pictures();
  std::optional<RowPictures> chosen;
  if (kept_)
    if (const auto text = kept_(id_, url_)) chosen = ReadRowPictures(*text, panel.MaxFiles());
  panel.ShowChosen(chosen.value_or(RowPictures{}));
}

RowPictures RowPicturing::Chosen() const {
  return row_ && row_->Pictures() ? row_->Pictures()->Chosen() : RowPictures{};
}

}  // namespace quillbay
