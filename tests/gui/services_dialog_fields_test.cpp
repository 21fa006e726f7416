// The two fields of the "сервисы" dialog that are typed into, the Mastodon
// server and the blog's address: each keystroke applies at once, and the
// settings file is written when the field gives up the keyboard or the
// dialog closes, not per keystroke.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "page_reading/post_reading_ui.h"
#include "support/main_window_fixture.h"
#include "support/test_files.h"
#include "widgets/flat_button_ui.h"
#include "window/services_dialog_ui.h"

namespace quillbay::test {
namespace {

class ServicesDialogFieldsTest : public MainWindowFixture {
 protected:
  void StartAndOpenDialog() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
    ClickInColumn(window_->Controls().servicesButton);
    dialog_ = window_->ServicesDialogWindow();
    ASSERT_TRUE(dialog_);
    ASSERT_TRUE(PumpUntil([&] { return dialog_->IsShownOnScreen(); }));
  }

  // The pointer clicks the field, the keyboard is in it, its end is where
  // the typing goes: under Xvfb without a window manager the keys go to the
  // window under the pointer.
  void FocusAtEnd(wxTextCtrl* field) {
    const wxRect r = field->GetScreenRect();
    sim_.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    PumpFor(30);
    sim_.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == field; }));
    field->SetInsertionPointEnd();
  }

  ServiceChoices Kept() const { return serviceChoices_->Load().choices; }
  std::string SettingsBytes() const { return ReadBytes(store_->SettingsFile()); }

  wxUIActionSimulator sim_;
  ServicesDialog* dialog_ = nullptr;
};

TEST_F(ServicesDialogFieldsTest, TheServerIsSavedWhenItsFieldLosesTheKeyboard) {
  StartAndOpenDialog();
  const std::string before = SettingsBytes();
  ASSERT_FALSE(before.empty()) << "the name is kept there";

  FocusAtEnd(dialog_->InstanceField());
  sim_.Text("social.example");
  // Every key arrived and was taken at once...
  ASSERT_TRUE(PumpUntil([&] { return dialog_->InstanceField()->GetValue() == "social.example"; }));
  EXPECT_EQ(window_->ShareServer(), "social.example");
  // ...and the file was not written for any of them.
  EXPECT_EQ(SettingsBytes(), before);

  // Tab takes the keyboard to the next control: now it is written.
  sim_.Char(WXK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() != dialog_->InstanceField(); }));
  EXPECT_TRUE(PumpUntil([&] { return Kept().shareServer == "social.example"; }));
  EXPECT_NE(SettingsBytes().find("[Name]\nValue=Анна\n"), std::string::npos);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ServicesDialogFieldsTest, TheBlogIsSavedWhenTheDialogClosesAndGivenToTheNextStart) {
  StartAndOpenDialog();
  const std::string before = SettingsBytes();
  // Without one, the blog is the site of the first post read: none yet.
  EXPECT_EQ(window_->PageReading().BlogAddress(), "");

  dialog_->BlogField()->ChangeValue("https://blog.example");
  FocusAtEnd(dialog_->BlogField());
  sim_.Text("/me");
  ASSERT_TRUE(
      PumpUntil([&] { return dialog_->BlogField()->GetValue() == "https://blog.example/me"; }));
  EXPECT_EQ(window_->PageReading().BlogAddress(), "https://blog.example/me");
  EXPECT_TRUE(dialog_->BlogHint()->GetLabel().empty());
  EXPECT_EQ(SettingsBytes(), before);

  // What is no web address is not taken, and says so beside the field.
  dialog_->BlogField()->SetValue("blog.example/me");
  EXPECT_FALSE(dialog_->BlogHint()->GetLabel().empty());
  EXPECT_EQ(window_->PageReading().BlogAddress(), "https://blog.example/me");
  dialog_->BlogField()->SetValue("https://blog.example/me");
  EXPECT_TRUE(dialog_->BlogHint()->GetLabel().empty());
  EXPECT_EQ(SettingsBytes(), before);

  // "Закрыть" with the keyboard still in the field.
  ASSERT_EQ(wxWindow::FindFocus(), dialog_->BlogField());
  Click(dialog_->FindWindow(wxID_CLOSE));
  ASSERT_TRUE(PumpUntil([&] { return !dialog_->IsShown(); }));
  EXPECT_EQ(Kept().blogAddress, "https://blog.example/me");

  // The next start reads the blog "последние записи" look at, and the
  // dialog shows it.
  window_->Destroy();
  window_ = nullptr;
  PumpFor(50);
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  EXPECT_EQ(window_->PageReading().BlogAddress(), "https://blog.example/me");
  window_->ShowServicesDialog();
  ASSERT_TRUE(window_->ServicesDialogWindow());
  EXPECT_EQ(window_->ServicesDialogWindow()->BlogField()->GetValue(), "https://blog.example/me");
  // Emptied, the first post's site stands in again, and the file keeps no
  // blog.
  window_->ServicesDialogWindow()->BlogField()->SetValue("");
  EXPECT_EQ(window_->PageReading().BlogAddress(), "");
  EXPECT_EQ(Kept().blogAddress, "https://blog.example/me");
  window_->ServicesDialogWindow()->Hide();
  EXPECT_TRUE(PumpUntil([&] { return Kept().blogAddress.empty(); }));
  // The blog's address first given brought the one question whether to
  // watch it; closed, it left watching off, and was not asked again.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].kind, BoxKind::kOffer);
  EXPECT_EQ(boxes_[0].text.rfind("Следить за блогом?", 0), 0u) << boxes_[0].text;
  EXPECT_FALSE(Kept().watchBlog);
  EXPECT_TRUE(Kept().watchOffered);
}

}  // namespace
}  // namespace quillbay::test
