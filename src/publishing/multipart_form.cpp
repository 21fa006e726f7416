#include "publishing/multipart_form.h"

#include <random>

namespace quillbay {

void MultipartForm::AddField(std::string_view name, std::string_view value) {
  parts_.push_back({std::string(name), {}, {}, std::string(value), false});
}

void MultipartForm::AddFile(std::string_view name, std::string_view fileName,
                            std::string_view mimeType, std::string_view bytes) {
  parts_.push_back(
      {std::string(name), std::string(fileName), std::string(mimeType), std::string(bytes), true});
}

const std::string& MultipartForm::Boundary() {
  if (!boundary_.empty()) return boundary_;
  std::random_device random;
  const auto held = [this](const std::string& boundary) {
    for (const Part& part : parts_)
      if (part.bytes.find(boundary) != std::string::npos) return true;
    return false;
  };
  do {
    boundary_ = "quillbay-";
    for (int i = 0; i < 32; ++i) boundary_ += "0123456789abcdef"[random() & 15];
  } while (held(boundary_));
  return boundary_;
}

std::string MultipartForm::ContentType() { return "multipart/form-data; boundary=" + Boundary(); }

std::string MultipartForm::Body() {
  const std::string& boundary = Boundary();
  std::string body;
  for (const Part& part : parts_) {
    // The names and file names are the program's own, never a user's.
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
    if (part.file) body += "; filename=\"" + part.fileName + "\"\r\nContent-Type: " + part.mimeType;
    body += "\r\n\r\n" + part.bytes + "\r\n";
  }
  return body + "--" + boundary + "--\r\n";
}

}  // namespace quillbay
