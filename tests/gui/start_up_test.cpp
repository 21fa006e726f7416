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
  auto* dialog = new NameDialog(window_, window_->Profile());
  dialog->Bind(wxEVT_SHOW, [&](wxShowEvent& e) {
    if (e.IsShown()) ++dialogs;
    e.Skip();
  });
  window_->SetNameDialog(dialog);
  RunStartUp();
  window_->CentreOnPrimaryScreen();
  window_->Show();

  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(window_->Controls().greeting->Caption().utf8_string(), "Заполните здесь данные, Анна");
  const wxSize screen = wxGetDisplaySize();
  EXPECT_EQ(window_->GetSize(), wxSize(690, screen.y - 200));
  EXPECT_EQ(window_->GetPosition(), wxPoint((screen.x - 690) / 2, 100));
  EXPECT_EQ(window_->Controls().bottomPanel->GetSize().y, 280);
  EXPECT_EQ(window_->Controls().sponsorLink->Caption().utf8_string(), "Первый спонсор");
  ASSERT_TRUE(WaitForPageText("Анна, здравствуйте"));
  EXPECT_EQ(window_->Navigation().CurrentAddress(), StartPageAddress(programPath_));
  EXPECT_TRUE(window_->Navigation().StartPageShown());
  EXPECT_TRUE(window_->Adverts().RotationTimerOn());
  EXPECT_TRUE(boxes_.empty());

  // The intro step, five seconds after creation.
  EXPECT_TRUE(window_->IntroPending());
  window_->OnIntroTimer();
  EXPECT_FALSE(window_->Controls().greeting->IsShown());
  EXPECT_FALSE(window_->IntroPending());
  const std::pair<wxWindow*, int> tops[] = {
      {window_->Controls().urlCaption, 36},          {window_->Controls().urlField, 52},
      {window_->Controls().titleCaption, 84},        {window_->Controls().titleField, 100},
      {window_->Controls().descriptionCaption, 132}, {window_->Controls().descriptionField, 148},
      {window_->Controls().tagsCaption, 180},        {window_->Controls().tagsField, 196},
      {window_->Controls().fillButton, 225}};
  for (const auto& [control, top] : tops)
    EXPECT_EQ(control->GetPosition().y, top) << control->GetName();
}

TEST_F(StartUpTest, FirstStartAsksForTheNameAndClosingTheDialogKeepsItEmpty) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  Create();
  auto* dialog = new NameDialog(window_, window_->Profile());
  window_->SetNameDialog(dialog);
  bool dialogSeen = false;
  // The dialog runs modally inside the show handler: close it by its title
  // bar once it is up.
  wxTheApp->CallAfter([&] {
    dialogSeen = dialog->IsShown();
    dialog->Close();
  });
  RunStartUp();
  EXPECT_TRUE(dialogSeen);
  EXPECT_EQ(window_->Profile().Name(), "");
  EXPECT_EQ(window_->Controls().greeting->Caption().utf8_string(), "Заполните здесь данные, ");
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
  EXPECT_TRUE(window_->IsShown());
  EXPECT_EQ(window_->GetSize().x, 690);
  EXPECT_EQ(window_->Controls().sponsorLink->Caption().utf8_string(), "реклама");
  PumpFor(300);
  EXPECT_EQ(window_->Navigation().CurrentAddress(), "");
  EXPECT_FALSE(window_->Navigation().StartPageShown());
}

TEST_F(StartUpTest, OfflineAtStartShowsTheNoticeAndRetries) {
  feed_->Control("/_control/set?status=404");
  StoreName("Анна");
  Start();
  EXPECT_EQ(window_->Controls().sponsorLink->Caption().utf8_string(),
            "для корректной работы программы подключитесь к интернет");
  EXPECT_TRUE(window_->Adverts().RetryTimerOn());
  ServeFeed("1\r\nBack online\r\nhttp://back.example/\r\n");
  // The retry timer runs too; a load it started before the new answer was
  // scripted ends offline, and then the next tick finds the feed.
  window_->Adverts().OnRetryTimer();
  ASSERT_TRUE(PumpUntil(
      [&] { return window_->Controls().sponsorLink->Caption().utf8_string() == "Back online"; }));
  Click(window_->Controls().sponsorLink);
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

  hoverOver(window_->Controls().authorBlogLink);
  EXPECT_EQ(window_->Controls().authorBlogLink->GetForegroundColour(), wxColour(0x7A, 0xBB, 0xE2));
  EXPECT_FALSE(window_->Controls().authorBlogLink->Underlined());
  leaveTo(window_->Controls().authorBlogLink);
  EXPECT_EQ(window_->Controls().authorBlogLink->GetForegroundColour(), wxColour(0x25, 0x7A, 0xAD));
  EXPECT_TRUE(window_->Controls().authorBlogLink->Underlined());

  hoverOver(window_->Controls().advertisingLink);
  EXPECT_EQ(window_->Controls().advertisingLink->GetForegroundColour(), *wxBLACK);
  EXPECT_EQ(window_->Controls().advertisingLink->BackgroundShown(), wxColour(0xF5, 0xBE, 0x1B));
  EXPECT_TRUE(window_->AdvertHighlight().visible);
  EXPECT_FALSE(window_->Controls().advertisingLink->Underlined());
  leaveTo(window_->Controls().advertisingLink);
  // After the first hover the label sits on white, not on the panel's grey.
  EXPECT_EQ(window_->Controls().advertisingLink->BackgroundShown(), *wxWHITE);
  EXPECT_FALSE(window_->AdvertHighlight().visible);
  EXPECT_TRUE(window_->Controls().advertisingLink->Underlined());

  hoverOver(window_->Controls().sponsorLink);
  EXPECT_FALSE(window_->Controls().sponsorLink->Underlined());
  leaveTo(window_->Controls().sponsorLink);
  EXPECT_TRUE(window_->Controls().sponsorLink->Underlined());

  Click(window_->Controls().authorBlogLink);
  EXPECT_EQ(opener_.opened, (std::vector<std::string>{"http://blog.quillbay.ru/"}));
}

TEST_F(StartUpTest, EnterMovesThroughTheFieldsAndTheKeyStillReachesThem) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Start();
  window_->Raise();
  window_->Controls().urlField->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == window_->Controls().urlField; }));
  wxUIActionSimulator sim;
  const std::pair<int, wxWindow*> steps[] = {{wxMOD_NONE, window_->Controls().titleField},
                                             {wxMOD_SHIFT, window_->Controls().descriptionField},
                                             {wxMOD_NONE, window_->Controls().tagsField}};
  for (const auto& [modifiers, next] : steps) {
    sim.Char(WXK_RETURN, modifiers);
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == next; }, 3000))
        << "focus did not move to " << next->GetName();
  }
  // Enter in the tags field does nothing special.
  sim.Char(WXK_RETURN);
  PumpFor(200);
  EXPECT_EQ(wxWindow::FindFocus(), window_->Controls().tagsField);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(StartUpTest, ClosingTheWindowEndsTheEventLoop) {
  ServeFeed("2\r\nA\r\nhttp://a.example/\r\nB\r\nhttp://b.example/\r\n");
  StoreName("Анна");
  Start();
  ASSERT_TRUE(window_->Adverts().RotationTimerOn());
  WatchForDestruction();
  // Close it from inside a running event loop, as the title bar would.
  wxTheApp->CallAfter([&] { window_->Close(); });
  const int code = wxTheApp->MainLoop();
  EXPECT_EQ(code, 0);
  PumpUntil([&] { return windowDestroyed_; }, 2000);
  EXPECT_TRUE(windowDestroyed_);
  window_ = nullptr;
}

TEST_F(StartUpTest, ANameSavedThroughMyNameShowsOnPagesWrittenAfterwards) {
  ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
  StoreName("Анна");
  Create();
  auto* dialog = new NameDialog(window_, window_->Profile());
  window_->SetNameDialog(dialog);
  RunStartUp();
  window_->Show();
  ASSERT_TRUE(WaitForPageText("Анна, здравствуйте"));

  // "мое имя" opens the dialog with the current name; a new one is saved.
  std::string shownName;
  wxTheApp->CallAfter([&] {
    shownName = dialog->NameField()->GetValue().utf8_string();
    dialog->NameField()->SetValue(wxString::FromUTF8("Борис"));
    wxCommandEvent click(wxEVT_BUTTON, dialog->SaveButton()->GetId());
    click.SetEventObject(dialog->SaveButton());
    dialog->SaveButton()->GetEventHandler()->ProcessEvent(click);
  });
  window_->FollowLink(window_->Controls().myNameLink);
  EXPECT_EQ(shownName, "Анна");
  EXPECT_EQ(window_->Profile().Name(), "Борис");
  EXPECT_EQ(store_->ReadName(), "Борис");
  // The greeting was set once at start-up and stays.
  EXPECT_EQ(window_->Controls().greeting->Caption().utf8_string(), "Заполните здесь данные, Анна");

  window_->FollowLink(window_->Controls().aboutLink);
  ASSERT_TRUE(WaitForPageText("Борис, здравствуйте"));
}

}  // namespace
}  // namespace quillbay::test
