#include "app/main_window_ui.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iostream>
#include <optional>

#include "app/window_style_ui.h"
#include "common/failure_report.h"
#include "profile/name_dialog_ui.h"
#include "services/service_catalogue.h"
#include "widgets/accessible_description_ui.h"
#include "widgets/dock_splitter_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/message_boxes_ui.h"
#include "widgets/text_label_ui.h"

// The main window's handlers: thin calls into the logic of the other parts.
namespace quillbay {

// ---- start-up ---------------------------------------------------------------

void MainWindow::StartUp() {
  if (profile_.Name().empty() && nameDialog_) nameDialog_->ShowModal();
  const wxSize screen = wxGetDisplaySize();
  SetSize(layout::kWindowWidth, screen.y - layout::kVerticalMargin);
  SetDockedSize(ui_.bottomPanel, -1, layout::kBottomPanelHeight);
  ui_.greeting->SetCaption(Utf8("Заполните здесь данные, ") + wxString::FromUTF8(profile_.Name()));
  if (const std::exception_ptr failure = LoadAdvertsServingEvents()) {
    // The rest of the start-up (the start page) is skipped; the window still
    // comes up.
    ReportFailure(failure);
    return;
  }
  navigator_->OpenStartPage();
}

std::exception_ptr MainWindow::LoadAdvertsServingEvents() {
  // The window comes up after the load, but the event loop goes on meanwhile:
  // the name dialog and the window system are served while the feed answers
  // (or runs out of its time limit).
  std::optional<std::exception_ptr> outcome;
  wxGUIEventLoop loop;
  adverts_->LoadAdvertFeed([&outcome, &loop](std::exception_ptr failure) {
    outcome = failure;
    if (loop.IsRunning()) loop.Exit();
  });
  while (!outcome) loop.Run();
  return *outcome;
}

void MainWindow::CentreOnPrimaryScreen() {
  const wxSize screen = wxGetDisplaySize();
  const wxSize size = GetSize();
  Move(std::max(0, (screen.x - size.x) / 2), std::max(0, (screen.y - size.y) / 2));
}

void MainWindow::OnClose(wxCloseEvent& event) {
  if (fill_.Running()) {
    // A fill's script call waits for the page in a nested event loop, with
    // this window's parts on the stack: the window goes when the fill has
    // ended, which the abandoned wait makes happen at once.
    closeAfterFill_ = true;
    fill_.RequestStop();
    browser_->AbandonScriptCalls();
    if (event.CanVeto()) event.Veto();
    return;
  }
  KeepPost();
  // A feed request under way is abandoned with the window: nothing waits for
  // it.
  introTimer_.Stop();
  if (nameDialog_) nameDialog_->Destroy();
  nameDialog_ = nullptr;
  Destroy();
  if (wxTheApp) wxTheApp->ExitMainLoop();
}

void MainWindow::OnIntroTimer() {
  ui_.greeting->Hide();
  introTimer_.Stop();
  for (std::string_view name : layout::kInputBlock) {
    wxWindow* control = InputBlockControl(name);
    const wxPoint at = control->GetPosition();
    control->Move(at.x, at.y - layout::kIntroShift);
  }
}

// ---- services and filling -----------------------------------------------------

void MainWindow::OpenService(std::string_view serviceId) {
  round_.StopAwaiting();
  OpenAddPage(*browser_, *FindService(serviceId));
}

void MainWindow::OnFillClicked() {
  const FillEnvironment env{
      *browser_, [this] { return navigator_->CurrentAddress(); },
      [this](InputField field) {
        wxTextCtrl* fields[] = {ui_.urlField, ui_.titleField, ui_.descriptionField, ui_.tagsField};
        return fields[static_cast<int>(field)]->GetValue().utf8_string();
      },
      [](const std::string& message) { ShowNoticeBox(message); }};
  for (const std::size_t service : fill_.Run(env)) round_.Mark(service);
  ShowMarks();
  KeepPost();
  if (closeAfterFill_ && !fill_.Running()) Close(true);
}

// ---- the round through the services ----------------------------------------------

void MainWindow::OnUrlEdited() {
  round_.UrlEdited(ui_.urlField->GetValue().utf8_string());
  ShowMarks();
}

void MainWindow::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_F3 && event.GetModifiers() == wxMOD_NONE)
    OpenNextService();
  else
    event.Skip();
}

void MainWindow::OpenNextService() {
  if (const auto next = round_.OpenNext()) OpenAddPage(*browser_, ServiceCatalogue()[*next]);
}

void MainWindow::OnPageLoaded() {
  // A load that the key's own load cancelled finishes too, while the
  // service's page is still on its way.
  if (browser_->IsLoading()) return;
  if (round_.FillDueAfterLoad(navigator_->CurrentAddress())) OnFillClicked();
}

void MainWindow::ShowMarks() {
  for (std::size_t k = 0; k < ui_.serviceButtons.size(); ++k) {
    FlatButton* button = ui_.serviceButtons[k];
    if (button->IsTicked() == round_.IsMarked(k)) continue;
    button->SetTicked(round_.IsMarked(k));
    // Unmarked, the description is the tooltip, as GTK gives it when none
    // was set (ATK takes no "unset").
    SetAccessibleDescription(button, round_.IsMarked(k) ? std::string("заполнено")
                                                        : button->GetToolTipText().utf8_string());
  }
}

void MainWindow::RestorePost() {
  if (!services_.drafts) return;
  PostDraftStore::Loaded loaded = services_.drafts->Load();
  for (const std::string& note : loaded.notes) std::cerr << note << '\n';
  const PostDraft& draft = loaded.draft;
  // ChangeValue: restoring the texts is no edit of the URL.
  ui_.urlField->ChangeValue(wxString::FromUTF8(draft.url));
  ui_.titleField->ChangeValue(wxString::FromUTF8(draft.title));
  ui_.descriptionField->ChangeValue(wxString::FromUTF8(draft.description));
  ui_.tagsField->ChangeValue(wxString::FromUTF8(draft.tags));
  round_.Restore(ui_.urlField->GetValue().utf8_string(), draft.marked);
  ShowMarks();
}

void MainWindow::KeepPost() {
  if (!services_.drafts) return;
  const PostDraft draft{ui_.urlField->GetValue().utf8_string(),
                        ui_.titleField->GetValue().utf8_string(),
                        ui_.descriptionField->GetValue().utf8_string(),
                        ui_.tagsField->GetValue().utf8_string(), round_.MarkedIds()};
  if (!services_.drafts->Save(draft))
    std::cerr << services_.drafts->SettingsFile() << ": the post's texts could not be saved\n";
}

// ---- link labels ---------------------------------------------------------------

void MainWindow::FollowLink(TextLabel* link) {
  if (link == ui_.sponsorLink) {
    adverts_->OnLabelClicked();
  } else if (link == ui_.authorBlogLink) {
    // The blog opens in the desktop's browser; a failure shows nothing.
    try {
      services_.opener.Open(services_.authorBlogAddress);
    } catch (...) {
    }
  } else if (link == ui_.myNameLink) {
    if (nameDialog_) nameDialog_->ShowModal();
  } else {
    for (const auto& pageLink : layout::kPageLinks)
      if (link->GetName() == Utf8(pageLink.label)) navigator_->ShowPage(std::string(pageLink.page));
  }
}

void MainWindow::OnLinkHover(TextLabel* link, bool pointerOver) {
  for (const auto& hover : layout::kHoverStyles) {
    if (link->GetName() != Utf8(hover.name)) continue;
    // The same style every time; leaving sets fixed values, nothing is
    // restored from before the hover.
    const auto& style = pointerOver ? hover.move : hover.leave;
    if (style.colour) link->SetTextColour(ToColour(*style.colour));
    if (style.background) link->SetBackground(ToColour(*style.background));
    link->SetUnderlined(style.underline);
    if (style.highlightVisible && advertHighlight_.visible != *style.highlightVisible) {
      advertHighlight_.visible = *style.highlightVisible;
      ui_.bottomPanel->RefreshRect(advertHighlight_.bounds);
    }
  }
}

void MainWindow::OnSponsorLinkHover(bool pointerOver) {
  ui_.sponsorLink->SetUnderlined(!pointerOver);
}

// ---- Enter between the fields ------------------------------------------------------

void MainWindow::MoveFocusOnEnter(wxKeyEvent& event, wxWindow* next) {
  if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) next->SetFocus();
  // The key still reaches the field.
  event.Skip();
}

}  // namespace quillbay
