#pragma once
#include <string>
#include <vector>

#include "browser/browser_host.h"

namespace quillbay {

// The function body that runs a chain of late-bound DOM steps. It reads the
// chain from its argument `request` (JSON made by DomChainJson), so no text of
// the chain ever becomes script source.
extern const char* const kDomChainScript;

// The chain as JSON: [{"k":"get|call|put","m":member,"a":[args]}...].
std::string DomChainJson(const std::vector<DomStep>& chain);

}  // namespace quillbay
