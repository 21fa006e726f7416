#pragma once
#include <string>
#include <string_view>
#include <vector>

// A multipart/form-data body (RFC 7578), as the networks take uploaded
// files: fields and files in order, under a boundary that none of them
// holds.
namespace quillbay {

class MultipartForm {
 public:
  void AddField(std::string_view name, std::string_view value);
  void AddFile(std::string_view name, std::string_view fileName, std::string_view mimeType,
               std::string_view bytes);
  // The Content-Type header's value and the body, made once every part is in.
  std::string ContentType();
  std::string Body();

 private:
  struct Part {
    std::string name, fileName, mimeType, bytes;
    bool file = false;
  };
  const std::string& Boundary();

  std::vector<Part> parts_;
  std::string boundary_;
};

}  // namespace quillbay
