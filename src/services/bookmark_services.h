#pragma once
#include <array>
#include <string>
#include <string_view>

#include "browser/browser_host.h"

namespace quillbay {

// One of the thirteen bookmarking services.
struct BookmarkService {
  std::string_view id;           // also the name of its button in the main window
  std::string_view host;         // host that serves the add-bookmark page
  std::string_view addPagePath;  // always begins with "/"
  int recognitionLength;         // leading characters of the add page's address that identify it
  std::string_view displayName;  // the name as the service's logo shows it

  // "http://" + host + addPagePath.
  std::string AddPageAddress() const;
};

inline constexpr std::size_t kServiceCount = 13;

// The thirteen services, in the order of the buttons (top to bottom) and of
// the fill command's tests.
const std::array<BookmarkService, kServiceCount>& BookmarkServices();

// The entry of a service id, or nullptr.
const BookmarkService* FindService(std::string_view serviceId);

// Asks the browser for the service's add page: the address alone, nothing else.
void OpenAddPage(BrowserHost& browser, const BookmarkService& service);

// True when the first recognitionLength characters of `address` equal those
// of the service's add page address: exact and case-sensitive, no trimming or
// decoding. A shorter address never matches.
bool MatchesService(const BookmarkService& service, std::string_view address);

}  // namespace quillbay
