#pragma once
#include <wx/frame.h>

#include <memory>
#include <vector>

#include "posting/network_part_ui.h"

namespace quillbay {

// The part of every network that posts through its API, in the column's
// order; the only place outside the networks' folders that names them.
std::vector<std::unique_ptr<NetworkPart>> MakeNetworkParts(wxFrame* frame,
                                                           const NetworkPartServices& services);

}  // namespace quillbay
