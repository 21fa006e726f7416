#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

// What a post's page says of itself, as plain UTF-8 texts; empty where the
// page says nothing.
struct PostPage {
  std::string title;
  std::string description;
  std::vector<std::string> tags;
  std::string image;      // absolute http(s) address
  std::string canonical;  // absolute http(s) address
  // The page's feeds (<link rel="alternate">), absolute, in page order.
  std::vector<std::string> feeds;

  bool SaysAnything() const { return !title.empty() || !description.empty() || !tags.empty(); }
};

// The character set a page's bytes are in: the Content-Type header's charset,
// else a byte order mark, else <meta charset> or <meta http-equiv>, else UTF-8
// when the bytes are valid UTF-8, else windows-1251. The name is lower case
// and one libxml2 can decode; a declared set it cannot is passed over.
std::string PageCharset(std::string_view body, std::string_view contentType);

// Reads a page's bytes (as many as were fetched) with libxml2's HTML parser,
// recovering from broken markup. `pageAddress` is where the page came from,
// after redirects; relative addresses are resolved against it.
//   title:       og:title, twitter:title, <title> without the site's name
//                (og:site_name after " | ", " — " or " - ")
//   description: og:description, twitter:description, <meta name=description>
//   tags:        every article:tag, else <meta name=keywords> split at commas,
//                else the texts of links with rel="tag"; duplicates dropped
//   image:       og:image
//   canonical:   <link rel="canonical">, else og:url
PostPage ReadPostPage(std::string_view body, std::string_view contentType,
                      std::string_view pageAddress);

// "a, b, c", the way the tags field holds tags; a comma inside a tag becomes
// a blank.
std::string JoinTags(const std::vector<std::string>& tags);

}  // namespace quillbay
