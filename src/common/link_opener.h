#pragma once
#include <string>

namespace quillbay {

// Opens a web address in the desktop's default browser. The advert feed
// opens its adverts through it and the main window its links; the program
// hands both the desktop's, tests one that records.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  virtual void Open(const std::string& address) = 0;
};

}  // namespace quillbay
