#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "browser/start_page.h"
#include "common/product.h"
#include "profile/name_dialog_ui.h"
#include "support/main_window_fixture.h"
#include "widgets/flat_button_ui.h"
#include "widgets/text_label_ui.h"

namespace quillbay::test {
namespace {

using StartUpTest = MainWindowFixture;

TEST_F(StartUpTest, WithAStoredNameTheWindowComesUpInFull) {
  ServeFeed("2\r\nПервый спонсор\r\nhttp://one.example/\r\nВторой\r\nhttp://two.example/\r\n");
  StoreName("Анна");
  int dialogs = 0;
  Create();
  auto* dialog = new TForm2(form_, form_->UserName, *store_);
  dialog->Bind(wxEVT_SHOW, [&](wxShowEvent& e) {
    if (e.IsShown()) ++dialogs;
    e.Skip();
  });
  form_->SetNameDialog(dialog);
  form_->FormShow();
  form_->CentreOnPrimaryScreen();
  form_->Show();

  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(form_->Label9->Caption().utf8_string(), "Заполните здесь данные, Анна");
  const wxSize screen = wxGetDisplaySize();
  EXPECT_EQ(form_->GetSize(), wxSize(690, screen.y - 200));
  EXPECT_EQ(form_->GetPosition(), wxPoint((screen.x - 690) / 2, 100));
  EXPECT_EQ(form_->Panel1->GetSize().y, 280);
  EXPECT_EQ(form_->advertlink->Caption().utf8_string(), "Первый спонсор");
  ASSERT_TRUE(WaitForPageText("Анна, здравствуйте"));
  EXPECT_EQ(form_->Navigation.CurrentAddress, StartPageAddress(programPath_));
  EXPECT_TRUE(form_->Navigation.StartPageShown);
  EXPECT_TRUE(form_->Adverts().RotationTimerOn());
  EXPECT_TRUE(boxes_.empty());

  // The intro step, five seconds after creation.
  EXPECT_TRUE(form_->Timer3.IsRunning());
  form_->Timer3Timer();
  EXPECT_FALSE(form_->Label9->IsShown());
  EXPECT_FALSE(form_->Timer3.IsRunning());
  const std::pair<wxWindow*, int> tops[] = {
      {form_->Label10, 36}, {form_->url, 52}, {form_->Label11, 84}, {form_->nazv, 100},
      {form_->Label12, 132}, {form_->op, 148}, {form_->Label13, 180}, {form_->tags, 196},
      {form_->add, 225}};
  for (const auto& [control, top] : tops)
    EXPECT_EQ(control->GetPosition().y, top) << control->GetName();
}

TEST_F(StartUpTest, FirstStartAsksForTheNameAndClosingTheDialogKeepsItEmpty) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  Create();
  auto* dialog = new TForm2(form_, form_->UserName, *store_);
  form_->SetNameDialog(dialog);
  bool dialogSeen = false;
  // The dialog runs modally inside the show handler: close it by its title
  // bar once it is up.
  wxTheApp->CallAfter([&] {
    dialogSeen = dialog->IsShown();
    dialog->Close();
  });
  form_->FormShow();
  EXPECT_TRUE(dialogSeen);
  EXPECT_EQ(form_->UserName, "");
  EXPECT_EQ(form_->Label9->Caption().utf8_string(), "Заполните здесь данные, ");
  EXPECT_EQ(store_->ReadName(), "");
}

TEST_F(StartUpTest, AFeedThatIsNotANumberStopsTheStartUpBeforeTheStartPage) {
  ServeFeed("abc\r\nx\r\ny\r\n");
  StoreName("Анна");
  Start();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].kind, BoxKind::kError);
  EXPECT_EQ(boxes_[0].caption, std::string(":: Quillbay ") + kProductVersion);
  EXPECT_EQ(boxes_[0].text, "'abc' is not a valid integer value.");
  EXPECT_TRUE(form_->IsShown());
  EXPECT_EQ(form_->GetSize().x, 690);
  EXPECT_EQ(form_->advertlink->Caption().utf8_string(), "реклама");
  PumpFor(300);
  EXPECT_EQ(form_->Navigation.CurrentAddress, "");
  EXPECT_FALSE(form_->Navigation.StartPageShown);
}

TEST_F(StartUpTest, OfflineAtStartShowsTheNoticeAndRetries) {
  feed_->Control("/_control/set?status=404");
  StoreName("Анна");
  Start();
  EXPECT_EQ(form_->advertlink->Caption().utf8_string(),
            "для корректной работы программы подключитесь к интернет");
  EXPECT_TRUE(form_->Adverts().RetryTimerOn());
  ServeFeed("1\r\nBack online\r\nhttp://back.example/\r\n");
  // The retry timer runs too; a load it started before the new answer was
  // scripted ends offline, and then the next tick finds the feed.
  form_->Adverts().Timer1Timer();
  ASSERT_TRUE(
      PumpUntil([&] { return form_->advertlink->Caption().utf8_string() == "Back online"; }));
  Click(form_->advertlink);
  EXPECT_EQ(opener_.opened, (std::vector<std::string>{"http://back.example/"}));
}

TEST_F(StartUpTest, LinkLabelsReactToThePointer) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Start();
  wxUIActionSimulator sim;
  auto hoverOver = [&](wxWindow* w) {
    const wxRect r = w->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    PumpFor(100);
  };
  auto leaveTo = [&](wxWindow* w) {
    const wxRect r = w->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.GetBottom() + 40);
    PumpFor(100);
  };

  hoverOver(form_->Label2);
  EXPECT_EQ(form_->Label2->GetForegroundColour(), wxColour(0x7A, 0xBB, 0xE2));
  EXPECT_FALSE(form_->Label2->Underlined());
  leaveTo(form_->Label2);
  EXPECT_EQ(form_->Label2->GetForegroundColour(), wxColour(0x25, 0x7A, 0xAD));
  EXPECT_TRUE(form_->Label2->Underlined());

  hoverOver(form_->Label7);
  EXPECT_EQ(form_->Label7->GetForegroundColour(), *wxBLACK);
  EXPECT_EQ(form_->Label7->BackgroundShown(), wxColour(0xF5, 0xBE, 0x1B));
  EXPECT_TRUE(form_->Shape2.visible);
  EXPECT_FALSE(form_->Label7->Underlined());
  leaveTo(form_->Label7);
  // After the first hover the label sits on white, not on the panel's grey.
  EXPECT_EQ(form_->Label7->BackgroundShown(), *wxWHITE);
  EXPECT_FALSE(form_->Shape2.visible);
  EXPECT_TRUE(form_->Label7->Underlined());

  hoverOver(form_->advertlink);
  EXPECT_FALSE(form_->advertlink->Underlined());
  leaveTo(form_->advertlink);
  EXPECT_TRUE(form_->advertlink->Underlined());

  Click(form_->Label2);
  EXPECT_EQ(opener_.opened, (std::vector<std::string>{"http://blog.quillbay.ru/"}));
}

TEST_F(StartUpTest, EnterMovesThroughTheFieldsAndTheKeyStillReachesThem) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Start();
  form_->Raise();
  form_->url->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == form_->url; }));
  wxUIActionSimulator sim;
  const std::pair<int, wxWindow*> steps[] = {
      {wxMOD_NONE, form_->nazv}, {wxMOD_SHIFT, form_->op}, {wxMOD_NONE, form_->tags}};
  for (const auto& [modifiers, next] : steps) {
    sim.Char(WXK_RETURN, modifiers);
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == next; }, 3000))
        << "focus did not move to " << next->GetName();
  }
  // Enter in the tags field does nothing special.
  sim.Char(WXK_RETURN);
  PumpFor(200);
  EXPECT_EQ(wxWindow::FindFocus(), form_->tags);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(StartUpTest, ClosingTheWindowEndsTheEventLoop) {
  ServeFeed("2\r\nA\r\nhttp://a.example/\r\nB\r\nhttp://b.example/\r\n");
  StoreName("Анна");
  Start();
  ASSERT_TRUE(form_->Adverts().RotationTimerOn());
  bool destroyed = false;
  form_->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
    if (e.GetEventObject() == form_) destroyed = true;
    e.Skip();
  });
  // Close it from inside a running event loop, as the title bar would.
  wxTheApp->CallAfter([&] { form_->Close(); });
  const int code = wxTheApp->MainLoop();
  EXPECT_EQ(code, 0);
  PumpUntil([&] { return destroyed; }, 2000);
  EXPECT_TRUE(destroyed);
  form_ = nullptr;
}

TEST_F(StartUpTest, ANameSavedThroughMyNameShowsOnPagesWrittenAfterwards) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Create();
  auto* dialog = new TForm2(form_, form_->UserName, *store_);
  form_->SetNameDialog(dialog);
  form_->FormShow();
  form_->Show();
  ASSERT_TRUE(WaitForPageText("Анна, здравствуйте"));

  // "мое имя" opens the dialog with the current name; a new one is saved.
  std::string shownName;
  wxTheApp->CallAfter([&] {
    shownName = dialog->Edit1->GetValue().utf8_string();
    dialog->Edit1->SetValue(wxString::FromUTF8("Борис"));
    wxCommandEvent click(wxEVT_BUTTON, dialog->SpeedButton1->GetId());
    click.SetEventObject(dialog->SpeedButton1);
    dialog->SpeedButton1->GetEventHandler()->ProcessEvent(click);
  });
  form_->Label8Click();
  EXPECT_EQ(shownName, "Анна");
  EXPECT_EQ(form_->UserName, "Борис");
  EXPECT_EQ(store_->ReadName(), "Борис");
  // The greeting was set once at start-up and stays.
  EXPECT_EQ(form_->Label9->Caption().utf8_string(), "Заполните здесь данные, Анна");

  form_->Label4Click();
  ASSERT_TRUE(WaitForPageText("Борис, здравствуйте"));
}

}  // namespace
}  // namespace quillbay::test
