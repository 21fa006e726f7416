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
#include "browser/start_page.h"
#include "common/failure_report.h"
#include "profile/name_dialog_ui.h"
#include "profile/user_name.h"
#include "services/service_catalogue.h"
#include "widgets/accessible_description_ui.h"
#include "widgets/dock_splitter_ui.h"
#include "widgets/flat_button_ui.h"
#include "widgets/message_boxes_ui.h"
#include "widgets/text_label_ui.h"

// The main window's handlers: thin calls into the logic of the other parts.
namespace quillbay {

// ---- start-up ---------------------------------------------------------------

void TForm1::FormCreate() {
  RestorePost();
  LoadUserName(services_.nameStore, UserName);
}

void TForm1::FormShow() {
  if (UserName.empty() && Form2) Form2->ShowModal();
  const wxSize screen = wxGetDisplaySize();
  SetSize(layout::kWindowWidth, screen.y - layout::kVerticalMargin);
  SetDockedSize(Panel1, -1, layout::kBottomPanelHeight);
  Label9->SetCaption(Utf8("Заполните здесь данные, ") + wxString::FromUTF8(UserName));
  if (const std::exception_ptr failure = LoadAdvertsServingEvents()) {
    // The rest of the start-up (the start page) is skipped; the window still
    // comes up.
    ReportFailure(failure);
    return;
  }
  OpenStartPage(*wb, Navigation, services_.programPath);
}

std::exception_ptr TForm1::LoadAdvertsServingEvents() {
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

void TForm1::CentreOnPrimaryScreen() {
  const wxSize screen = wxGetDisplaySize();
  const wxSize size = GetSize();
  Move(std::max(0, (screen.x - size.x) / 2), std::max(0, (screen.y - size.y) / 2));
}

void TForm1::FormClose(wxCloseEvent& event) {
  if (Fill.Running()) {
    // A fill's script call waits for the page in a nested event loop, with
    // this window's parts on the stack: the window goes when the fill has
    // ended, which the abandoned wait makes happen at once.
    closeAfterFill_ = true;
    Fill.RequestStop();
    wb->AbandonScriptCalls();
    if (event.CanVeto()) event.Veto();
    return;
  }
  KeepPost();
  // A feed request under way is abandoned with the window: nothing waits for
  // it.
  Timer3.Stop();
  if (Form2) Form2->Destroy();
  Form2 = nullptr;
  Destroy();
  if (wxTheApp) wxTheApp->ExitMainLoop();
}

void TForm1::Timer3Timer() {
  Label9->Hide();
  Timer3.Stop();
  for (std::string_view name : layout::kInputBlock) {
    wxWindow* control = InputBlockControl(name);
    const wxPoint at = control->GetPosition();
    control->Move(at.x, at.y - layout::kIntroShift);
  }
}

// ---- services and filling -----------------------------------------------------

void TForm1::OpenService(const char* id) {
  Round.StopAwaiting();
  OpenAddPage(*wb, *FindService(id));
}
void TForm1::memoriClick() { OpenService("memori"); }
void TForm1::moemestoClick() { OpenService("moemesto"); }
void TForm1::toodooClick() { OpenService("toodoo"); }
void TForm1::myscoopClick() { OpenService("myscoop"); }
void TForm1::ruspaceClick() { OpenService("ruspace"); }
void TForm1::yandexClick() { OpenService("yandex"); }
void TForm1::bobrdobrClick() { OpenService("bobrdobr"); }
void TForm1::misterwongClick() { OpenService("misterwong"); }
void TForm1::webmarksClick() { OpenService("webmarks"); }
void TForm1::vaauClick() { OpenService("vaau"); }
void TForm1::myelectClick() { OpenService("myelect"); }
void TForm1::lopasClick() { OpenService("lopas"); }
void TForm1::news2Click() { OpenService("news2"); }

void TForm1::addClick() {
  const FillEnvironment env{
      *wb, [this] { return Navigation.CurrentAddress; },
      [this](InputField field) {
        wxTextCtrl* edits[] = {url, nazv, op, tags};
        return edits[static_cast<int>(field)]->GetValue().utf8_string();
      },
      [](const std::string& message) { ShowNoticeBox(message); }};
  for (const std::size_t service : Fill.Run(env)) Round.Mark(service);
  ShowMarks();
  KeepPost();
  if (closeAfterFill_ && !Fill.Running()) Close(true);
}

void TForm1::wbBeforeNavigate2(std::string& address, bool& cancel) {
  InterceptNavigation(Navigation, address, cancel,
                      [this](const std::string& page) { pages_->ShowBuiltInPage(page); });
}

// ---- the round through the services ----------------------------------------------

void TForm1::urlChange() {
  Round.UrlEdited(url->GetValue().utf8_string());
  ShowMarks();
}

void TForm1::FormCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_F3 && event.GetModifiers() == wxMOD_NONE)
    OpenNextService();
  else
    event.Skip();
}

void TForm1::OpenNextService() {
  if (const auto next = Round.OpenNext()) OpenAddPage(*wb, ServiceCatalogue()[*next]);
}

void TForm1::wbLoadFinished() {
  // A load that the key's own load cancelled finishes too, while the
  // service's page is still on its way.
  if (wb->IsLoading()) return;
  if (Round.FillDueAfterLoad(Navigation.CurrentAddress)) addClick();
}

void TForm1::ShowMarks() {
  for (std::size_t k = 0; k < serviceButtons_.size(); ++k) {
    FlatButton* button = serviceButtons_[k];
    if (button->IsTicked() == Round.IsMarked(k)) continue;
    button->SetTicked(Round.IsMarked(k));
    // Unmarked, the description is the tooltip, as GTK gives it when none
    // was set (ATK takes no "unset").
    SetAccessibleDescription(button, Round.IsMarked(k) ? std::string("заполнено")
                                                       : button->GetToolTipText().utf8_string());
  }
}

void TForm1::RestorePost() {
  if (!services_.drafts) return;
  PostDraftStore::Loaded loaded = services_.drafts->Load();
  for (const std::string& note : loaded.notes) std::cerr << note << '\n';
  const PostDraft& draft = loaded.draft;
  // ChangeValue: restoring the texts is no edit of the URL.
  url->ChangeValue(wxString::FromUTF8(draft.url));
  nazv->ChangeValue(wxString::FromUTF8(draft.title));
  op->ChangeValue(wxString::FromUTF8(draft.description));
  tags->ChangeValue(wxString::FromUTF8(draft.tags));
  Round.Restore(url->GetValue().utf8_string(), draft.marked);
  ShowMarks();
}

void TForm1::KeepPost() {
  if (!services_.drafts) return;
  const PostDraft draft{url->GetValue().utf8_string(), nazv->GetValue().utf8_string(),
                        op->GetValue().utf8_string(), tags->GetValue().utf8_string(),
                        Round.MarkedIds()};
  if (!services_.drafts->Save(draft))
    std::cerr << services_.drafts->SettingsFile() << ": the post's texts could not be saved\n";
}

// ---- link labels ---------------------------------------------------------------

void TForm1::ShowPage(std::string_view labelName) {
  for (const auto& link : layout::kPageLinks)
    if (link.label == labelName) pages_->ShowBuiltInPage(std::string(link.page));
}

void TForm1::Label2Click() {
  // The blog opens in the desktop's browser; a failure shows nothing.
  try {
    services_.opener.Open(services_.authorBlogAddress);
  } catch (...) {
  }
}
void TForm1::Label3Click() { ShowPage("Label3"); }
void TForm1::Label4Click() { ShowPage("Label4"); }
void TForm1::Label5Click() { ShowPage("Label5"); }
void TForm1::Label6Click() { ShowPage("Label6"); }
void TForm1::Label7Click() { ShowPage("Label7"); }
void TForm1::Label8Click() {
  if (Form2) Form2->ShowModal();
}

void TForm1::ApplyHoverStyle(TextLabel* label, bool pointerOver) {
  for (const auto& hover : layout::kHoverStyles) {
    if (label->GetName() != Utf8(hover.name)) continue;
    // The same style every time; leaving sets fixed values, nothing is
    // restored from before the hover.
    const auto& style = pointerOver ? hover.move : hover.leave;
    if (style.colour) label->SetTextColour(ToColour(*style.colour));
    if (style.background) label->SetBackground(ToColour(*style.background));
    label->SetUnderlined(style.underline);
    if (style.shape2Visible && Shape2.visible != *style.shape2Visible) {
      Shape2.visible = *style.shape2Visible;
      Panel1->RefreshRect(Shape2.bounds);
    }
  }
}

void TForm1::LabelMouseMove(TextLabel* label) { ApplyHoverStyle(label, true); }
void TForm1::LabelMouseLeave(TextLabel* label) { ApplyHoverStyle(label, false); }

// ---- adverts -----------------------------------------------------------------------

void TForm1::advertlinkClick() { adverts_->advertlinkClick(); }
void TForm1::advertlinkMouseMove() { advertlink->SetUnderlined(false); }
void TForm1::advertlinkMouseLeave() { advertlink->SetUnderlined(true); }

// ---- Enter between the fields ------------------------------------------------------

void TForm1::MoveFocusOnEnter(wxKeyEvent& event, wxWindow* next) {
  if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) next->SetFocus();
  // The key still reaches the field.
  event.Skip();
}
void TForm1::urlKeyDown(wxKeyEvent& event) { MoveFocusOnEnter(event, nazv); }
void TForm1::nazvKeyDown(wxKeyEvent& event) { MoveFocusOnEnter(event, op); }
void TForm1::opKeyDown(wxKeyEvent& event) { MoveFocusOnEnter(event, tags); }

}  // namespace quillbay
