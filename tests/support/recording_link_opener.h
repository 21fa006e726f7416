#pragma once
#include <string>
#include <vector>

#include "common/link_opener.h"

namespace quillbay::test {

// Remembers the addresses handed to the desktop instead of opening them.
class RecordingOpener : public LinkOpener {
 public:
  void Open(const std::string& address) override { opened.push_back(address); }
  std::vector<std::string> opened;
};

}  // namespace quillbay::test
