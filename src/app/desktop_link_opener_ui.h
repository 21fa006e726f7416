#pragma once
#include "common/link_opener.h"

namespace quillbay {

// Opens web addresses in the desktop's default web browser and other
// addresses (mail) in the program the desktop has for their scheme. A
// failure shows nothing; it is answered.
class DesktopLinkOpener : public LinkOpener {
 public:
  bool Open(const std::string& address) override;
};

}  // namespace quillbay
