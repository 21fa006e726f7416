#pragma once
#include <string>

#include "common/link_opener.h"

namespace quillbay {

// Opens web addresses in the desktop's default web browser and other
// addresses (mail) in the program the desktop has for their scheme. A
// failure shows nothing; it is answered. The programs start in the user's
// environment, without what the program set for its own engine.
class DesktopLinkOpener : public LinkOpener {
 public:
  bool Open(const std::string& address) override;
};

// Shows a folder in the desktop's file manager, as Open() starts programs;
// a failure shows nothing.
void OpenFolderOnDesktop(const std::string& folder);

}  // namespace quillbay
