#pragma once
// The feed of a watched blog, as the tests' feed server serves it.
#include <string>
#include <vector>

namespace quillbay::test {

struct Entry {
  std::string id;
  std::string title;
  std::string date;  // RFC 822, as RSS dates its items
  std::string description = "Описание записи.";
  std::string link = "";  // the entry's address, when not "https://blog.example/<id>"
};

inline std::string Rss(const std::vector<Entry>& entries) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>"
      "<title>Блог</title><link>https://blog.example/</link>";
  for (const Entry& e : entries)
    xml += "<item><title>" + e.title + "</title><link>" +
           (e.link.empty() ? "https://blog.example/" + e.id : e.link) +
           "</link><guid isPermaLink=\"false\">urn:blog:" + e.id + "</guid><pubDate>" + e.date +
           "</pubDate><description>" + e.description +
           "</description><category>кино</category>"
           "</item>";
  return xml + "</channel></rss>";
}

}  // namespace quillbay::test
