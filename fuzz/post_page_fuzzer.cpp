// A post's page read as fetched: any bytes, under one of the Content-Type
// headers servers send. Every text comes out as a field can take it, every
// address on the web, the tags as many as the joined field holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reading/page_reading.h"
#include "reading_checks.h"

namespace {

using namespace quillbay;
using fuzz::Check;
using fuzz::CheckFieldText;
using fuzz::CheckWebAddress;

constexpr const char* kContentTypes[] = {"",
                                         "text/html",
                                         "text/html; charset=windows-1251",
                                         "text/html; charset=utf-8",
                                         "text/html; charset=koi8-r",
                                         "text/html; charset=\"utf-16\"",
                                         "application/xhtml+xml"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* contentType = kContentTypes[data[0] % std::size(kContentTypes)];
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const PostPage page = ReadPostPage(body, contentType, "https://blog.example/2024/post");
  CheckFieldText(page.title, "title");
  CheckFieldText(page.description, "description");
  for (const std::string& tag : page.tags) {
    CheckFieldText(tag, "tag");
    Check(!tag.empty(), "no empty tag");
  }
  CheckWebAddress(page.image, "image");
  CheckWebAddress(page.canonical, "canonical");
  for (const std::string& feed : page.feeds) {
    CheckWebAddress(feed, "feed");
    Check(!feed.empty(), "no empty feed");
  }
  const std::string joined = JoinTags(page.tags);
  CheckFieldText(joined, "joined tags");
  std::size_t commas = 0;
  for (const char c : joined) commas += c == ',';
  Check(page.tags.empty() ? joined.empty() : commas + 1 == page.tags.size(),
        "one tag between each two commas");
  const std::string charset = PageCharset(body, contentType);
  Check(!charset.empty(), "a charset always");
  return 0;
}
