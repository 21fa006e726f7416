#pragma once
#include "common/link_opener.h"

namespace quillbay {

// Opens addresses in the desktop's default web browser. The outcome is not
// looked at and a failure shows nothing.
class DesktopLinkOpener : public LinkOpener {
 public:
  void Open(const std::string& address) override;
};

}  // namespace quillbay
