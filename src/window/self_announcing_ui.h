#pragma once
#include <string>

#include "profile/self_announcing_store.h"

class wxCheckBox;
class wxSpinCtrl;
class wxWindow;

namespace quillbay {

// "объявлять новые записи сами" and its delay in minutes, at the foot of a
// network's page in "учётные записи"; each change is kept at once. Window
// names "SelfAnnouncing_<network>" and "SelfAnnouncingDelay_<network>".
struct SelfAnnouncingControls {
  wxCheckBox* on = nullptr;
  wxSpinCtrl* delay = nullptr;
};
SelfAnnouncingControls AddSelfAnnouncingControls(wxWindow* page, SelfAnnouncingStore store,
                                                 const std::string& network);

}  // namespace quillbay
