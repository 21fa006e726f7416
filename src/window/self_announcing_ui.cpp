#include "window/self_announcing_ui.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <iostream>

namespace quillbay {

SelfAnnouncingControls AddSelfAnnouncingControls(wxWindow* page, SelfAnnouncingStore store,
                                                 const std::string& network) {
  const SelfAnnouncing kept = store.Load(network);
  SelfAnnouncingControls controls;
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  controls.on = new wxCheckBox(page, wxID_ANY, wxString::FromUTF8("объявлять новые записи сами"),
                               wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               "SelfAnnouncing_" + network);
  controls.on->SetValue(kept.on);
  controls.on->SetToolTip(wxString::FromUTF8(
      "Когда программа, следя за блогом, находит новую запись, она сама публикует её здесь "
      "через заданное число минут. Пока время не вышло, пост можно отменить в журнале."));
  auto* after = new wxStaticText(page, wxID_ANY, wxString::FromUTF8("через"));
  controls.delay = new wxSpinCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, 1, kLongestAnnouncingDelayMinutes,
                                  kept.delayMinutes, "SelfAnnouncingDelay_" + network);
  auto* minutes = new wxStaticText(page, wxID_ANY, wxString::FromUTF8("мин"));
  row->Add(controls.on, 0, wxALIGN_CENTER_VERTICAL);
  row->Add(after, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
  row->Add(controls.delay, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  row->Add(minutes, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  if (wxSizer* column = page->GetSizer()) {
    column->Add(row, 0, wxALL, 8);
    page->Fit();
  }
  auto keep = [store, network, on = controls.on, delay = controls.delay] {
    if (!store.Save(network, {on->GetValue(), delay->GetValue()}))
      std::cerr << "the choice of announcing by itself could not be kept\n";
  };
  controls.on->Bind(wxEVT_CHECKBOX, [keep](wxCommandEvent&) { keep(); });
  controls.delay->Bind(wxEVT_SPINCTRL, [keep](wxSpinEvent&) { keep(); });
  return controls;
}

}  // namespace quillbay
