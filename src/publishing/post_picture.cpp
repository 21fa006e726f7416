#include "publishing/post_picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/russian_counts.h"

namespace quillbay {
namespace {

constexpr std::string_view kLeftOut = " Пост уйдёт без неё.";

std::string Quoted(const std::string& name) { return "«" + name + "»"; }

// As people write a format's name.
std::string FormatName(const std::string& loader) {
  if (loader == "webp") return "WebP";
  std::string name = loader;
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name;
}

std::string NoticeFor(const FittedPicture& fitted, const std::string& name,
                      const PictureLimits& limits) {
  const std::string picture = Quoted(name);
  switch (fitted.fault) {
    case PictureFault::kNone:
      return "";
    case PictureFault::kNotAPicture:
      return picture + " — не картинка PNG, JPEG, WebP или GIF." + std::string(kLeftOut) +
             " Выберите картинку одного из этих видов.";
    case PictureFault::kDamaged:
      return "Картинку " + picture + " не прочитать: её файл повреждён или обрезан." +
             std::string(kLeftOut) + " Сохраните её заново или выберите другую.";
    case PictureFault::kTooLarge:
      return "Картинка " + picture + " слишком велика: " + std::to_string(fitted.claimedWidth) +
             " × " + std::to_string(fitted.claimedHeight) + " точек, а берётся не больше " +
             std::to_string(kPicturePixelLimit / 1000000) + " мегапикселей и " +
             std::to_string(kPictureSideLimit) + " точек по стороне." + std::string(kLeftOut) +
             " Уменьшите её и выберите снова.";
    case PictureFault::kNoReader:
      return "Картинку " + picture + " не прочитать: в системе нет загрузчика картинок " +
             FormatName(fitted.format) + "." + std::string(kLeftOut) +
             " Сохраните её как PNG или JPEG.";
    case PictureFault::kCannotShrink:
      return "Картинку " + picture + " не удалось уменьшить до " +
             Counted(static_cast<double>(limits.maxBytes), kByteWordGenitive) + "." +
             std::string(kLeftOut) + " Уменьшите её и выберите снова.";
  }
  return "";
}

PictureOutcome Refused(std::string notice) { return {std::nullopt, std::move(notice)}; }

}  // namespace

PictureOutcome PreparePicture(const std::string& bytes, const std::string& name,
                              const PictureLimits& limits) {
  if (bytes.size() > kPictureFileByteLimit)
    return Refused("Картинка " + Quoted(name) + " больше " +
                   std::to_string(kPictureFileByteLimit / 1000000) + " мегабайт." +
                   std::string(kLeftOut) + " Уменьшите её и выберите снова.");
  FittedPicture fitted = FitPicture(bytes, limits);
  if (fitted.fault != PictureFault::kNone) return Refused(NoticeFor(fitted, name, limits));
  return {
      PostPicture{std::move(fitted.bytes), std::move(fitted.mimeType), fitted.width, fitted.height},
      ""};
}

PictureOutcome PreparePictureFile(const std::filesystem::path& path, const PictureLimits& limits) {
  const std::string name = path.filename().string();
  const std::string unreadable = "Файл " + Quoted(name) +
                                 " не открыть: его нет или его не дают прочитать." +
                                 std::string(kLeftOut) + " Выберите его снова.";
  // Opened without blocking, so that a pipe with no writer cannot hold the
  // call; what it is, is asked of the opened file, not of the name.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Refused(unreadable);
  struct stat status {};
  std::string bytes;
  bool readWhole = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (readWhole && static_cast<unsigned long long>(status.st_size) > kPictureFileByteLimit) {
    close(fd);
    return Refused("Файл " + Quoted(name) + " больше " +
                   std::to_string(kPictureFileByteLimit / 1000000) + " мегабайт." +
                   std::string(kLeftOut) + " Уменьшите картинку и выберите снова.");
  }
  if (readWhole) {
    // One byte past the limit at most, should the file have grown meanwhile.
    char buffer[64 * 1024];
    for (ssize_t got; bytes.size() <= kPictureFileByteLimit;) {
      got = read(fd, buffer, sizeof buffer);
      if (got < 0) {
        readWhole = false;
        break;
      }
      if (got == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
  if (!readWhole) return Refused(unreadable);
  return PreparePicture(bytes, name, limits);
}

}  // namespace quillbay
