#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "look/window_tables.h"
#include "networks/bluesky/bluesky_account_panel_ui.h"
#include "networks/mastodon/mastodon_account_panel_ui.h"
#include "networks/telegram/telegram_account_panel_ui.h"
#include "profile/name_dialog_ui.h"
#include "services/bookmark_services.h"
#include "support/main_window_fixture.h"
#include "widgets/flat_button_ui.h"
#include "widgets/text_label_ui.h"

namespace quillbay::test {
namespace {

using KeyboardTest = MainWindowFixture;
using AccessibleNamesTest = MainWindowFixture;

AtkObject* Accessible(wxWindow* window) { return gtk_widget_get_accessible(window->GetHandle()); }
std::string NameOf(wxWindow* window) {
  const char* name = atk_object_get_name(Accessible(window));
  return name ? name : "";
}
AtkRole RoleOf(wxWindow* window) { return atk_object_get_role(Accessible(window)); }

// The objects a field's "labelled-by" relation points at.
std::vector<AtkObject*> LabelsOf(wxWindow* field) {
  std::vector<AtkObject*> labels;
  AtkRelationSet* set = atk_object_ref_relation_set(Accessible(field));
  if (AtkRelation* relation =
          atk_relation_set_get_relation_by_type(set, ATK_RELATION_LABELLED_BY)) {
    GPtrArray* targets = atk_relation_get_target(relation);
    for (guint i = 0; i < targets->len; ++i)
      labels.push_back(static_cast<AtkObject*>(g_ptr_array_index(targets, i)));
  }
  g_object_unref(set);
  return labels;
}

const char* const kLogoNames[] = {
    "memori.ru",       "МоёМесто", "toodoo",      "myscoop",  "RuSpace",
    "Яндекс.Закладки", "БобрДобр", "Mister Wong", "webmarks", "vaau",
    "MyElect",         "Lopas",    "News2"};
const char* const kServiceKeys[] = {"Alt+1", "Alt+2", "Alt+3",        "Alt+4", "Alt+5",
                                    "Alt+6", "Alt+7", "Alt+8",        "Alt+9", "Alt+0",
                                    "Alt+-", "Alt+=", "Alt+Backspace"};

// Each field of the networks' pages of "учётные записи" is labelled by its
// caption, and a reader names it so.
TEST_F(AccessibleNamesTest, TheAccountFieldsAreLabelledByTheirCaptions) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "accounts");
  new BlueskyAccountPanel(frame, {});
  new MastodonAccountPanel(frame, {});
  new TelegramAccountPanel(frame, {});
  const struct {
    const char* window;
    const char* name;
  } fields[] = {
      {"BlueskyServer", "Сервер (https; свой сервер PDS — его адрес):"},
      {"BlueskyHandle", "Имя (например, anna.bsky.social):"},
      {"BlueskyAppPassword", "Пароль приложения:"},
      {"MastodonServer", "Сервер Mastodon"},
      {"TelegramBotToken", "Ключ бота (от BotFather):"},
      {"TelegramChannel", "Канал (@имя, t.me/имя или числовой номер канала):"},
  };
  for (const auto& field : fields) {
    SCOPED_TRACE(field.window);
    wxWindow* control = wxWindow::FindWindowByName(field.window, frame);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(NameOf(control), field.name);
    EXPECT_EQ(LabelsOf(control).size(), 1u);
  }
  frame->Destroy();
}

TEST_F(AccessibleNamesTest, ControlsCarryTheirNamesRolesAndLabels) {
  ServeFeed("1\r\nПервый спонсор\r\nhttp://one.example/\r\n");
  StoreName("Анна");
  Create();
  auto* dialog = new NameDialog(window_, window_->Profile());
  window_->SetNameDialog(dialog);
  RunStartUp();
  MainWindow& f = *window_;
  const MainWindowControls& ui = f.Controls();

  for (std::size_t k = 0; k < kServiceCount; ++k) {
    SCOPED_TRACE(kLogoNames[k]);
    EXPECT_EQ(RoleOf(f.ServiceButton(k)), ATK_ROLE_PUSH_BUTTON);
    EXPECT_EQ(NameOf(f.ServiceButton(k)), kLogoNames[k]);
    EXPECT_EQ(f.ServiceButton(k)->GetToolTipText().utf8_string(),
              std::string(kLogoNames[k]) + " (" + kServiceKeys[k] + ")\n" +
                  std::string(layout::kNextServiceKeyHint));
  }
  EXPECT_EQ(RoleOf(ui.fillButton), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(NameOf(ui.fillButton), "заполнить поля");
  EXPECT_EQ(RoleOf(dialog->SaveButton()), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(NameOf(dialog->SaveButton()), "сохранить");

  const std::pair<TextLabel*, const char*> links[] = {
      {ui.authorBlogLink, "блог автора"},
      {ui.writeLink, "написать"},
      {ui.aboutLink, "о программе"},
      {ui.newVersionLink, "новая версия"},
      {ui.bloggerOfferLink, "предложение для блоггера"},
      {ui.advertisingLink, "реклама"},
      {ui.myNameLink, "мое имя"},
      {ui.sponsorLink, "Первый спонсор"}};
  for (const auto& [label, name] : links) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RoleOf(label), ATK_ROLE_LINK);
    EXPECT_EQ(NameOf(label), name);
  }
  EXPECT_EQ(RoleOf(ui.sponsorHeading), ATK_ROLE_LABEL);
  EXPECT_EQ(NameOf(ui.greeting), "Заполните здесь данные, Анна");

  const std::pair<wxWindow*, wxWindow*> fields[] = {{ui.urlField, ui.urlCaption},
                                                    {ui.titleField, ui.titleCaption},
                                                    {ui.descriptionField, ui.descriptionCaption},
                                                    {ui.tagsField, ui.tagsCaption},
                                                    {dialog->NameField(), dialog->Prompt()}};
  for (const auto& [field, caption] : fields) {
    SCOPED_TRACE(field->GetName().utf8_string());
    EXPECT_EQ(RoleOf(field), ATK_ROLE_TEXT);
    EXPECT_EQ(LabelsOf(field), std::vector<AtkObject*>{Accessible(caption)});
    EXPECT_EQ(NameOf(field), NameOf(caption));
  }
  EXPECT_EQ(NameOf(ui.urlField), "URL");
  EXPECT_EQ(NameOf(ui.titleField), "Название закладки (поста)");
  EXPECT_EQ(NameOf(dialog->NameField()), "Введите Ваше имя:");

  // The advert line's name follows its caption through the rotation.
  ui.sponsorLink->SetCaption(wxString::FromUTF8("Второй спонсор"));
  EXPECT_EQ(NameOf(ui.sponsorLink), "Второй спонсор");
}

class KeyboardFixture : public MainWindowFixture {
 protected:
  void StartWithFocusIn(wxTextCtrl* MainWindowControls::*field) {
    ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
    Focus(window_->Controls().*field);
  }
  // The pointer goes over the window first: under Xvfb without a window
  // manager the keyboard goes to the window under it.
  void Focus(wxWindow* window) {
    window_->Raise();
    const wxRect r = window->GetScreenRect();
    sim_.MouseMove(r.x + std::max(1, std::min(r.width / 2, 40)), r.y + std::max(1, r.height / 2));
    PumpFor(30);
    window->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == window; }));
  }
  bool WaitForLoaded(const std::string& address) {
    return PumpUntil([&] {
      return window_->Navigation().CurrentAddress() == address && !window_->Browser().IsLoading() &&
             window_->Browser().CurrentUri() == address;
    });
  }
  wxUIActionSimulator sim_;
};

using KeyboardPathTest = KeyboardFixture;

TEST_F(KeyboardPathTest, AltWithTheTopRowOpensEachServiceAndLeavesTheFieldAlone) {
  StartWithFocusIn(&MainWindowControls::urlField);
  window_->Controls().urlField->ChangeValue("http://blog.example/p");
  const int codes[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', WXK_BACK};
  for (std::size_t k = 0; k < kServiceCount; ++k) {
    SCOPED_TRACE(kServiceKeys[k]);
    const std::string address = BookmarkServices()[k].AddPageAddress();
    sim_.Char(codes[k], wxMOD_ALT);
    ASSERT_TRUE(PumpUntil([&] { return window_->Navigation().CurrentAddress() == address; }, 5000));
    EXPECT_EQ(wxWindow::FindFocus(), window_->Controls().urlField);
  }
  // None of the keys typed or deleted anything.
  EXPECT_EQ(window_->Controls().urlField->GetValue(), "http://blog.example/p");

  // The keys also work while the page has the focus.
  ASSERT_TRUE(WaitForLoaded(BookmarkServices()[12].AddPageAddress()));
  Focus(window_->Browser().Control());
  sim_.Char('1', wxMOD_ALT);
  EXPECT_TRUE(PumpUntil(
      [&] {
        return window_->Navigation().CurrentAddress() == BookmarkServices()[0].AddPageAddress();
      },
      5000));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(KeyboardPathTest, CtrlEnterFillsFromAnyFieldAndPlainEnterStillMovesOn) {
  StartWithFocusIn(&MainWindowControls::tagsField);
  sim_.Char('3', wxMOD_ALT);  // toodoo
  ASSERT_TRUE(WaitForLoaded("http://toodoo.ru/digest/discuss"));
  window_->Controls().urlField->ChangeValue("http://blog.example/p");
  window_->Controls().titleField->ChangeValue(wxString::FromUTF8("Пост"));
  Focus(window_->Controls().tagsField);
  sim_.Char(WXK_RETURN, wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] {
    return RunScript(window_->Browser(), "return document.getElementById('dig_title').value;") ==
           "Пост";
  }));
  EXPECT_EQ(wxWindow::FindFocus(), window_->Controls().tagsField);

  // From the first field: the fill runs and Enter still moves to the next.
  RunScript(window_->Browser(), "document.getElementById('dig_title').value = ''; return '';");
  window_->Controls().titleField->ChangeValue(wxString::FromUTF8("Второй"));
  Focus(window_->Controls().urlField);
  sim_.Char(WXK_RETURN, wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] {
    return RunScript(window_->Browser(), "return document.getElementById('dig_title').value;") ==
           "Второй";
  }));
  EXPECT_TRUE(
      PumpUntil([&] { return wxWindow::FindFocus() == window_->Controls().titleField; }, 3000));

  // Plain Enter fills nothing.
  window_->Controls().titleField->ChangeValue(wxString::FromUTF8("Третий"));
  sim_.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil(
      [&] { return wxWindow::FindFocus() == window_->Controls().descriptionField; }, 3000));
  PumpFor(200);
  EXPECT_EQ(RunScript(window_->Browser(), "return document.getElementById('dig_title').value;"),
            "Второй");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(KeyboardPathTest, F10OpensTheMenuOfLinksAndItsItemsWorkFromTheKeyboard) {
  StartWithFocusIn(&MainWindowControls::urlField);
  // Each row: how many times Down is pressed in the menu, and what must
  // follow from Enter.
  struct Row {
    int downs;
    std::function<bool()> done;
  };
  const Row rows[] = {
      {5, [&] { return WaitForPageText("E-mail"); }},  // "написать"
      {4, [&] { return PumpUntil([&] { return !opener_.opened.empty(); }); }},  // "блог автора"
      {9,  // past the eight links and the separator: the first service
       [&] { return WaitForLoaded("http://memori.ru/link/"); }},
  };
  int downs = 0;
  bool opened = false;
  // The menu runs a loop of its own; the keys that walk it are sent from
  // inside that loop, once it is up.
  auto walk = [&](wxMenuEvent& event) {
    event.Skip();
    if (opened) return;
    opened = true;
    wxTheApp->CallAfter([&] {
      for (int i = 0; i < downs; ++i) sim_.Char(WXK_DOWN);
      sim_.Char(WXK_RETURN);
    });
  };
  window_->Controls().topStrip->Bind(wxEVT_MENU_OPEN, walk);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.downs);
    downs = row.downs;
    opened = false;
    Focus(window_->Controls().urlField);
    sim_.Char(WXK_F10);
    ASSERT_TRUE(PumpUntil([&] { return opened; }, 5000));
    EXPECT_TRUE(row.done());
  }
  EXPECT_EQ(opener_.opened, (std::vector<std::string>{"http://blog.quillbay.ru/"}));
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace quillbay::test
