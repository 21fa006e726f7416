#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "publishing/http_exchange.h"
#include "publishing/picture_fitting.h"
#include "publishing/post_picture.h"
#include "publishing/row_pictures.h"

namespace quillbay {

// The row's chosen pictures made ready for a network, on a worker: files read
// anew (they may have changed since they were picked), the page's picture
// fetched as the card's is, at most `maxCount`; each one that cannot be used
// is said in `notices` (in Russian, one after another) and left out.
std::vector<DescribedPicture> ReadyPictures(HttpExchanger& http, const RowPictures& chosen,
                                            const std::string& url, const PictureLimits& limits,
                                            std::size_t maxCount, std::string& notices);

}  // namespace quillbay
