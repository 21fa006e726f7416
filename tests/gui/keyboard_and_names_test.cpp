#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "app/window_tables.h"
#include "profile/name_dialog_ui.h"
#include "services/service_catalogue.h"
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

TEST_F(AccessibleNamesTest, ControlsCarryTheirNamesRolesAndLabels) {
  ServeFeed("1\r\nПервый спонсор\r\nhttp://one.example/\r\n");
  StoreName("Анна");
  Create();
  auto* dialog = new TForm2(form_, form_->UserName, *store_);
  form_->SetNameDialog(dialog);
  form_->FormShow();
  TForm1& f = *form_;

  for (std::size_t k = 0; k < kServiceCount; ++k) {
    SCOPED_TRACE(kLogoNames[k]);
    EXPECT_EQ(RoleOf(f.ServiceButton(k)), ATK_ROLE_PUSH_BUTTON);
    EXPECT_EQ(NameOf(f.ServiceButton(k)), kLogoNames[k]);
    EXPECT_EQ(f.ServiceButton(k)->GetToolTipText().utf8_string(),
              std::string(kLogoNames[k]) + " (" + kServiceKeys[k] + ")\n" +
                  std::string(layout::kNextServiceKeyHint));
  }
  EXPECT_EQ(RoleOf(f.add), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(NameOf(f.add), "заполнить поля");
  EXPECT_EQ(RoleOf(dialog->SpeedButton1), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(NameOf(dialog->SpeedButton1), "сохранить");

  const std::pair<TextLabel*, const char*> links[] = {{f.Label2, "блог автора"},
                                                      {f.Label3, "написать"},
                                                      {f.Label4, "о программе"},
                                                      {f.Label5, "новая версия"},
                                                      {f.Label6, "предложение для блоггера"},
                                                      {f.Label7, "реклама"},
                                                      {f.Label8, "мое имя"},
                                                      {f.advertlink, "Первый спонсор"}};
  for (const auto& [label, name] : links) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RoleOf(label), ATK_ROLE_LINK);
    EXPECT_EQ(NameOf(label), name);
  }
  EXPECT_EQ(RoleOf(f.Label1), ATK_ROLE_LABEL);
  EXPECT_EQ(NameOf(f.Label9), "Заполните здесь данные, Анна");

  const std::pair<wxWindow*, wxWindow*> fields[] = {{f.url, f.Label10},
                                                    {f.nazv, f.Label11},
                                                    {f.op, f.Label12},
                                                    {f.tags, f.Label13},
                                                    {dialog->Edit1, dialog->Label1}};
  for (const auto& [field, caption] : fields) {
    SCOPED_TRACE(field->GetName().utf8_string());
    EXPECT_EQ(RoleOf(field), ATK_ROLE_TEXT);
    EXPECT_EQ(LabelsOf(field), std::vector<AtkObject*>{Accessible(caption)});
    EXPECT_EQ(NameOf(field), NameOf(caption));
  }
  EXPECT_EQ(NameOf(f.url), "URL");
  EXPECT_EQ(NameOf(f.nazv), "Название закладки (поста)");
  EXPECT_EQ(NameOf(dialog->Edit1), "Введите Ваше имя:");

  // The advert line's name follows its caption through the rotation.
  f.advertlink->SetCaption(wxString::FromUTF8("Второй спонсор"));
  EXPECT_EQ(NameOf(f.advertlink), "Второй спонсор");
}

class KeyboardFixture : public MainWindowFixture {
 protected:
  void StartWithFocusIn(wxTextCtrl*(TForm1::*field)) {
    ServeFeed("1\r\nSponsor\r\nhttp://sponsor.example/\r\n");
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
    Focus(form_->*field);
  }
  void Focus(wxWindow* window) {
    form_->Raise();
    window->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == window; }));
  }
  bool WaitForLoaded(const std::string& address) {
    return PumpUntil([&] {
      return form_->Navigation.CurrentAddress == address && !form_->wb->IsLoading() &&
             form_->wb->CurrentUri() == address;
    });
  }
  wxUIActionSimulator sim_;
};

using KeyboardPathTest = KeyboardFixture;

TEST_F(KeyboardPathTest, AltWithTheTopRowOpensEachServiceAndLeavesTheFieldAlone) {
  StartWithFocusIn(&TForm1::url);
  form_->url->ChangeValue("http://blog.example/p");
  const int codes[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', WXK_BACK};
  for (std::size_t k = 0; k < kServiceCount; ++k) {
    SCOPED_TRACE(kServiceKeys[k]);
    const std::string address = ServiceCatalogue()[k].AddPageAddress();
    sim_.Char(codes[k], wxMOD_ALT);
    ASSERT_TRUE(PumpUntil([&] { return form_->Navigation.CurrentAddress == address; }, 5000));
    EXPECT_EQ(wxWindow::FindFocus(), form_->url);
  }
  // None of the keys typed or deleted anything.
  EXPECT_EQ(form_->url->GetValue(), "http://blog.example/p");

  // The keys also work while the page has the focus.
  ASSERT_TRUE(WaitForLoaded(ServiceCatalogue()[12].AddPageAddress()));
  Focus(form_->wb->Control());
  sim_.Char('1', wxMOD_ALT);
  EXPECT_TRUE(PumpUntil(
      [&] { return form_->Navigation.CurrentAddress == ServiceCatalogue()[0].AddPageAddress(); },
      5000));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(KeyboardPathTest, CtrlEnterFillsFromAnyFieldAndPlainEnterStillMovesOn) {
  StartWithFocusIn(&TForm1::tags);
  sim_.Char('3', wxMOD_ALT);  // toodoo
  ASSERT_TRUE(WaitForLoaded("http://toodoo.ru/digest/discuss"));
  form_->url->ChangeValue("http://blog.example/p");
  form_->nazv->ChangeValue(wxString::FromUTF8("Пост"));
  Focus(form_->tags);
  sim_.Char(WXK_RETURN, wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] {
    return form_->wb->CallScript("return document.getElementById('dig_title').value;") == "Пост";
  }));
  EXPECT_EQ(wxWindow::FindFocus(), form_->tags);

  // From the first field: the fill runs and Enter still moves to the next.
  form_->wb->CallScript("document.getElementById('dig_title').value = ''; return '';");
  form_->nazv->ChangeValue(wxString::FromUTF8("Второй"));
  Focus(form_->url);
  sim_.Char(WXK_RETURN, wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] {
    return form_->wb->CallScript("return document.getElementById('dig_title').value;") == "Второй";
  }));
  EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == form_->nazv; }, 3000));

  // Plain Enter fills nothing.
  form_->nazv->ChangeValue(wxString::FromUTF8("Третий"));
  sim_.Char(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == form_->op; }, 3000));
  PumpFor(200);
  EXPECT_EQ(form_->wb->CallScript("return document.getElementById('dig_title').value;"), "Второй");
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(KeyboardPathTest, F10OpensTheMenuOfLinksAndItsItemsWorkFromTheKeyboard) {
  StartWithFocusIn(&TForm1::url);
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
  form_->Panel2->Bind(wxEVT_MENU_OPEN, walk);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.downs);
    downs = row.downs;
    opened = false;
    Focus(form_->url);
    sim_.Char(WXK_F10);
    ASSERT_TRUE(PumpUntil([&] { return opened; }, 5000));
    EXPECT_TRUE(row.done());
  }
  EXPECT_EQ(opener_.opened, (std::vector<std::string>{"http://blog.quillbay.ru/"}));
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace quillbay::test
