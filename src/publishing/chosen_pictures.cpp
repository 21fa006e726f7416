#include "publishing/chosen_pictures.h"

#include "publishing/link_card.h"

namespace quillbay {

std::vector<DescribedPicture> ReadyPictures(HttpExchanger& http, const RowPictures& chosen,
                                            const std::string& url, const PictureLimits& limits,
                                            std::size_t maxCount, std::string& notices) {
  std::vector<DescribedPicture> ready;
  const auto said = [&](const std::string& notice) {
    notices += (notices.empty() ? "" : " ") + notice;
  };
  if (chosen.source == PictureSource::kFiles) {
    for (const ChosenFile& file : chosen.files) {
      if (ready.size() >= maxCount) break;
      PictureOutcome read = PreparePictureFile(file.path, limits);
      if (read.picture)
        ready.push_back({std::move(*read.picture), file.alt});
      else
        said(read.notice);
    }
  } else if (chosen.source == PictureSource::kPage && maxCount > 0) {
    const CardPicture page = FetchThumbnail(http, url);
    PictureOutcome read = page.thumbnail ? PreparePicture(page.thumbnail->bytes, url, limits)
                                         : PictureOutcome{std::nullopt, page.missing};
    if (read.picture)
      ready.push_back({std::move(*read.picture), chosen.pageAlt});
    else
      said(read.notice);
  }
  return ready;
}

}  // namespace quillbay
