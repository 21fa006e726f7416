#include "publishing/row_pictures.h"

#include <nlohmann/json.hpp>

namespace quillbay {
namespace {

// A description longer than any network takes is not one this program kept.
constexpr std::size_t kAltByteLimit = 20000;
constexpr std::size_t kPathByteLimit = 4096;

const char* SourceName(PictureSource source) {
  switch (source) {
    case PictureSource::kPage:
      return "page";
    case PictureSource::kFiles:
      return "files";
    case PictureSource::kNone:
      break;
  }
  return "none";
}

constexpr WordForms kPictureWord{"картинка", "картинки", "картинок", "картинки"};

}  // namespace

std::string PostedDetail(std::size_t pictures, std::size_t posts) {
  std::string detail;
  if (posts > 1) detail = "цепочка из " + Counted(static_cast<double>(posts), kPostWordGenitive);
  if (pictures > 0) {
    if (!detail.empty()) detail += ", ";
    detail += Counted(static_cast<double>(pictures), kPictureWord);
  }
  return detail;
}

std::string RowPicturesText(const RowPictures& pictures) {
  nlohmann::json kept = {{"source", SourceName(pictures.source)}};
  if (!pictures.pageAlt.empty()) kept["pageAlt"] = pictures.pageAlt;
  nlohmann::json files = nlohmann::json::array();
  for (const ChosenFile& file : pictures.files)
    files.push_back({{"path", file.path}, {"alt", file.alt}});
  if (!files.empty()) kept["files"] = std::move(files);
  // A file's name need not be UTF-8; a bad byte must not lose the whole
  // choice (the file is then said to be unreadable when it is shown).
  return kept.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<RowPictures> ReadRowPictures(std::string_view text, std::size_t maxFiles) {
  const nlohmann::json kept = nlohmann::json::parse(text, nullptr, false);
  if (!kept.is_object()) return std::nullopt;
  RowPictures pictures;
  const auto source = kept.find("source");
  if (source == kept.end() || !source->is_string()) return std::nullopt;
  if (*source == "page")
    pictures.source = PictureSource::kPage;
  else if (*source == "files")
    pictures.source = PictureSource::kFiles;
  else if (*source != "none")
    return std::nullopt;
  if (const auto alt = kept.find("pageAlt"); alt != kept.end()) {
    if (!alt->is_string() || alt->get_ref<const std::string&>().size() > kAltByteLimit)
      return std::nullopt;
    pictures.pageAlt = alt->get<std::string>();
  }
  if (const auto files = kept.find("files"); files != kept.end()) {
    if (!files->is_array()) return std::nullopt;
    for (const nlohmann::json& file : *files) {
      if (!file.is_object()) return std::nullopt;
      const auto path = file.find("path");
      const auto alt = file.find("alt");
      if (path == file.end() || !path->is_string() || alt == file.end() || !alt->is_string())
        return std::nullopt;
      const auto& pathText = path->get_ref<const std::string&>();
      const auto& altText = alt->get_ref<const std::string&>();
      if (pathText.empty() || pathText.size() > kPathByteLimit || altText.size() > kAltByteLimit)
        return std::nullopt;
      if (pictures.files.size() < maxFiles) pictures.files.push_back({pathText, altText});
    }
  }
  return pictures;
}

}  // namespace quillbay
