#pragma once
#include <string>

namespace quillbay {

// Opens a web address in the desktop's default browser, and a mail address
// in its mail program. The advert feed opens its adverts through it and the
// main window its links and hand-offs; the program hands both the
// desktop's, tests one that records.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // False when the desktop did not take the address (no program for it).
  virtual bool Open(const std::string& address) = 0;
};

}  // namespace quillbay
