#include "services/bookmark_services.h"

namespace quillbay {

std::string BookmarkService::AddPageAddress() const {
  return "http://" + std::string(host) + std::string(addPagePath);
}

const std::array<BookmarkService, kServiceCount>& BookmarkServices() {
  // Each recognition prefix ends inside its host, so every page of the
  // service's site is recognised, not only the add page.
  static const std::array<BookmarkService, kServiceCount> catalogue = {{
      {"memori", "memori.ru", "/link/", 10, "memori.ru"},
      {"moemesto", "moemesto.ru", "/post.php", 10, "МоёМесто"},
      {"toodoo", "toodoo.ru", "/digest/discuss", 10, "toodoo"},
      {"myscoop", "myscoop.ru", "/add/", 10, "myscoop"},
      {"ruspace", "www.ruspace.ru", "/index.php?link=bookmark&action=bookmarkNew", 18, "RuSpace"},
      {"yandex", "zakladki.yandex.ru", "/", 10, "Яндекс.Закладки"},
      {"bobrdobr", "bobrdobr.ru", "/new_bookmark.html", 10, "БобрДобр"},
      {"misterwong", "www.mister-wong.ru", "/add_url/", 17, "Mister Wong"},
      {"webmarks", "webmarks.ru", "/bookmarks/add", 10, "webmarks"},
      {"vaau", "www.vaau.ru", "/submit/", 14, "vaau"},
      {"myelect", "myelect.ru", "/PrivateOffice/Bookmarks/Bookmarks.aspx", 11, "MyElect"},
      {"lopas", "www.lopas.ru", "/add_story.php", 14, "Lopas"},
      {"news2", "news2.ru", "/add_story.php", 11, "News2"},
  }};
  return catalogue;
}

const BookmarkService* FindService(std::string_view serviceId) {
  for (const auto& service : BookmarkServices())
    if (service.id == serviceId) return &service;
  return nullptr;
}

void OpenAddPage(BrowserHost& browser, const BookmarkService& service) {
  browser.Navigate(service.AddPageAddress());
}

bool MatchesService(const BookmarkService& service, std::string_view address) {
  const auto length = static_cast<std::size_t>(service.recognitionLength);
  if (address.size() < length) return false;
  return address.substr(0, length) == std::string_view(service.AddPageAddress()).substr(0, length);
}

}  // namespace quillbay
