#pragma once
#include <string>
#include <vector>

#include "common/link_opener.h"

namespace quillbay::test {

// Remembers the addresses handed to the desktop instead of opening them;
// with `refuse` set it answers as a desktop without a program for them.
class RecordingOpener : public LinkOpener {
 public:
  bool Open(const std::string& address) override {
    opened.push_back(address);
    return !refuse;
  }
  std::vector<std::string> opened;
  bool refuse = false;
};

}  // namespace quillbay::test
