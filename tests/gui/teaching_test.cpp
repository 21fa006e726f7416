// Teaching the program a service in the real window and engine, on the
// forms of tests/fixtures/teach_pages.py: the bar's questions, picking by
// pointer and keyboard, the selectors found, skipping and cancelling, the
// dialog, the user's services file afterwards and the new button's fill.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "services/bookmark_services.h"
#include "services/catalogue_reading.h"
#include "support/main_window_fixture.h"
#include "support/test_files.h"
#include "teaching/teach_bar_ui.h"
#include "teaching/teach_dialog_ui.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;

const std::string kUrl = "http://blog.example/2026/12/post.html";
const std::string kTitle = "Заголовок \"в кавычках\" & <теги>";
const std::string kDescription = "Описание записи";
const std::string kTags = "блог, заметки";

class TeachingTest : public MainWindowFixture {
 protected:
  void StartWindow() {
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
  }

  void Open(const std::string& path) {
    const std::string address = "http://teach.test" + path;
    window_->Browser().Navigate(address);
    ASSERT_TRUE(PumpUntil([&] {
      return window_->Browser().CurrentUri() == address && !window_->Browser().IsLoading() &&
             Script("return document.readyState;") == "complete";
    })) << "still on "
        << window_->Browser().CurrentUri();
  }

  TeachBar* Bar() { return window_->Controls().teachBar; }
  // The question as a screen reader has it (the label itself wraps).
  std::string Question() {
    const char* name =
        atk_object_get_name(gtk_widget_get_accessible(Bar()->Question()->GetHandle()));
    return name ? name : "";
  }
  bool Asking(int step) {
    return Bar()->IsShown() && Question().rfind("Шаг " + std::to_string(step) + " из 4", 0) == 0;
  }

  // A key as the user presses it, with the pointer over the window.
  void Key(int key, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    PumpFor(60);
  }

  // F4 with the focus in the URL field: the bar asks for the first field.
  void StartTeaching() {
    wxTextCtrl* field = window_->Controls().urlField;
    field->SetFocus();
    wxUIActionSimulator sim;
    const wxRect r = field->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    PumpFor(30);
    Key(WXK_F4);
    ASSERT_TRUE(PumpUntil([&] { return Asking(1); })) << Question();
  }

  // The middle of the page's element on the screen (`frame`: inside the
  // page's frame of that id).
  wxPoint ScreenPointOf(const std::string& selector, const std::string& frame = {}) {
    const std::string at = Script(
        "const q = JSON.parse(request);"
        "let doc = document, dx = 0, dy = 0;"
        "if (q.frame) { const f = document.getElementById(q.frame);"
        "  const fr = f.getBoundingClientRect(); dx = fr.left + f.clientLeft;"
        "  dy = fr.top + f.clientTop; doc = f.contentDocument; }"
        "const e = doc.querySelector(q.selector); e.scrollIntoView({block: 'center'});"
        "const r = e.getBoundingClientRect();"
        "return Math.round(dx + r.left + Math.min(20, r.width / 2)) + ',' +"
        "       Math.round(dy + r.top + r.height / 2);",
        nlohmann::json{{"selector", selector}, {"frame", frame}}.dump());
    const std::size_t comma = at.find(',');
    EXPECT_NE(comma, std::string::npos) << at;
    if (comma == std::string::npos) return {};
    return window_->Browser().Control()->GetScreenPosition() +
           wxPoint(std::stoi(at.substr(0, comma)), std::stoi(at.substr(comma + 1)));
  }

  void ClickAt(const wxPoint& point) {
    wxUIActionSimulator sim;
    sim.MouseMove(point);
    PumpFor(80);
    sim.MouseClick();
    PumpFor(80);
  }

  // Clicks the field that `selector` finds; the bar moves on to `next`
  // (5: the dialog comes).
  void Pick(const std::string& selector, int next) {
    ClickAt(ScreenPointOf(selector));
    WaitForStep(next);
  }

  void WaitForStep(int next) {
    if (next <= 4)
      ASSERT_TRUE(PumpUntil([&] { return Asking(next); })) << Question();
    else
      ASSERT_TRUE(PumpUntil([&] { return window_->TeachDialogWindow() != nullptr; }));
  }

  void Skip(int next) {
    Click(Bar()->SkipButton());
    WaitForStep(next);
  }

  CatalogueService Taught() { return window_->TeachDialogWindow()->Service(); }

  std::string ReadServicesFile() { return ReadBytes(servicesFile_); }

  void TypeTexts() { SetTexts(kUrl, kTitle, kDescription, kTags); }

  std::string ValueOfRole(const std::string& role) {
    return Script(
        "const e = document.querySelector('[data-role=' + request + ']');"
        "return e.isContentEditable ? e.innerText.replace(/\\s+$/, '') : e.value;",
        role);
  }
};

// A form whose fields have ids, picked with the pointer: the bar asks four
// questions; clicks on the frame's field, the link and the submit button pick
// nothing and lead nowhere; the ids become the selectors; the outline leaves
// the field's own style attribute as it was.
TEST_F(TeachingTest, ClicksPickTheFieldsOfAFormWithIds) {
  StartWindow();
  Open("/ids");
  StartTeaching();
  EXPECT_NE(Question().find("вписывать адрес."), std::string::npos) << Question();

  // The pointer over a field outlines it; it leaves, and the outline goes.
  wxUIActionSimulator sim;
  sim.MouseMove(ScreenPointOf("#post-url"));
  ASSERT_TRUE(PumpUntil([&] {
    return Script("return document.getElementById('post-url').style.outlineStyle;") == "solid";
  }));
  sim.MouseMove(ScreenPointOf("#post-title"));
  ASSERT_TRUE(PumpUntil([&] {
    return Script("return document.getElementById('post-url').getAttribute('style');") ==
           "width: 300px";
  }));

  // Not pickable: the frame's field, the link, the submit button.
  ClickAt(ScreenPointOf("#inframe", "frame"));
  ClickAt(ScreenPointOf("#away"));
  ClickAt(ScreenPointOf("#send"));
  Pick("#post-url", 2);
  EXPECT_EQ(window_->Browser().CurrentUri(), "http://teach.test/ids");
  EXPECT_TRUE(nlohmann::json::parse(sites_->Control("/_control/requests")).back()["path"] ==
              "/ids");

  Pick("#post-title", 3);
  Pick("#post-text", 4);
  Pick("#post-tags", 5);
  EXPECT_FALSE(Bar()->IsShown());
  const CatalogueService service = Taught();
  EXPECT_EQ(service.addPage, "http://teach.test/ids");
  EXPECT_EQ(service.recognise, "http://teach.test/");
  EXPECT_EQ(service.selectors.url, "#post-url");
  EXPECT_EQ(service.selectors.title, "#post-title");
  EXPECT_EQ(service.selectors.description, "#post-text");
  EXPECT_EQ(service.selectors.tags, "#post-tags");
  EXPECT_EQ(Script("return document.getElementById('post-url').getAttribute('style');"),
            "width: 300px");
  EXPECT_EQ(Script("return document.querySelector('[style*=outline]') === null;"), "true");
}

// Which selector each field of the fixture forms gets, picked with the
// pointer: a usable unique id, else a unique name, else a short CSS path;
// generated-looking and duplicate ids are not used; a click inside an
// editable region picks the whole region.
struct FormCase {
  const char* page;
  struct Field {
    const char* role;    // the field's data-role on the page
    const char* target;  // what is clicked
    SelectorKind kind;
    const char* element;
  };
  std::vector<Field> fields;
};

// CTest's test names carry the printed parameter: the fixture page, not its bytes.
void PrintTo(const FormCase& formCase, std::ostream* out) { *out << formCase.page; }

class TeachingFormsTest : public TeachingTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(TeachingFormsTest, EachFieldGetsASelectorThatFindsItAlone) {
  const FormCase& form = GetParam();
  StartWindow();
  Open(form.page);
  StartTeaching();
  int step = 1;
  for (const auto& field : form.fields) {
    if (field.target)
      Pick(field.target, step + 1);
    else
      Skip(step + 1);
    ++step;
  }
  const TeachingRound& round = window_->TeachDialogWindow()->Round();
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    const auto& field = form.fields[i];
    const auto& picked = round.Picked(kTaughtTexts[i]);
    SCOPED_TRACE(std::string(form.page) + " " + field.role);
    if (!field.target) {
      EXPECT_FALSE(picked);
      continue;
    }
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->kind, field.kind) << picked->selector;
    EXPECT_EQ(picked->element, field.element);
    EXPECT_EQ(Script("const m = document.querySelectorAll(JSON.parse(request).s);"
                     "return m.length + ' ' + m[0].dataset.role;",
                     nlohmann::json{{"s", picked->selector}}.dump()),
              std::string("1 ") + field.role)
        << picked->selector;
    // The duplicate id finds two fields: it is never used.
    EXPECT_EQ(picked->selector.find("#title"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FixtureForms, TeachingFormsTest,
    ::testing::Values(
        FormCase{"/names",
                 {{"url", "[data-role=url]", SelectorKind::kName, "input"},
                  {"title", "[data-role=title]", SelectorKind::kName, "input"},
                  {"description", "[data-role=description]", SelectorKind::kName, "textarea"},
                  {"tags", "[data-role=tags]", SelectorKind::kName, "input"}}},
        FormCase{"/plain",
                 {{"url", "[data-role=url]", SelectorKind::kPath, "input"},
                  {"title", "[data-role=title]", SelectorKind::kPath, "input"},
                  {"description", "[data-role=description]", SelectorKind::kPath, "textarea"},
                  {"tags", "[data-role=tags]", SelectorKind::kPath, "input"}}},
        FormCase{"/areas",
                 {{"url", "[data-role=url]", SelectorKind::kName, "input"},
                  {"title", "[data-role=title]", SelectorKind::kPath, "input"},
                  {"description", "#editor p:last-child", SelectorKind::kId, "editable"},
                  {"tags", "[data-role=tags]", SelectorKind::kId, "textarea"}}},
        FormCase{"/dupid",
                 {{"url", "[data-role=url]", SelectorKind::kId, "input"},
                  {"title", "[data-role=title]", SelectorKind::kName, "input"},
                  {"description", "[data-role=description]", SelectorKind::kPath, "input"},
                  {"tags", nullptr, SelectorKind::kPath, ""}}}),
    [](const auto& info) { return std::string(info.param.page + 1); });

// Without a mouse: Tab moves the outline through the page's fields (on from
// the field picked last), Enter picks, Esc skips; every question is
// announced to screen readers as it comes.
TEST_F(TeachingTest, TheKeyboardTeachesAndEveryQuestionIsAnnounced) {
  StartWindow();
  AtkObject* question = gtk_widget_get_accessible(Bar()->Question()->GetHandle());
  std::vector<std::string> announced;
  const gulong handler = g_signal_connect(
      question, "state-change",
      G_CALLBACK(+[](AtkObject* object, gchar* state, gboolean on, gpointer heard) {
        if (on && std::string(state) == "showing")
          static_cast<std::vector<std::string>*>(heard)->push_back(atk_object_get_name(object));
      }),
      &announced);
  Open("/names");
  StartTeaching();
  EXPECT_EQ(atk_object_get_role(question), ATK_ROLE_NOTIFICATION);
  Key(WXK_TAB);
  ASSERT_TRUE(PumpUntil([&] {
    return Script(
               "return document.activeElement.dataset.role + ' ' + "
               "document.activeElement.style.outlineStyle;") == "url solid";
  }));
  Key(WXK_RETURN);
  WaitForStep(2);
  Key(WXK_TAB);
  Key(WXK_RETURN);
  WaitForStep(3);
  Key(WXK_ESCAPE);
  WaitForStep(4);
  Key(WXK_TAB);
  Key(WXK_TAB);
  Key(WXK_RETURN);
  WaitForStep(5);
  g_signal_handler_disconnect(question, handler);

  const CatalogueService service = Taught();
  EXPECT_EQ(service.selectors.url, "input[name=\"link\"]");
  EXPECT_EQ(service.selectors.title, "input[name=\"headline\"]");
  EXPECT_EQ(service.selectors.description, "");
  EXPECT_EQ(service.selectors.tags, "input[name=\"labels[]\"]");
  // Enter picked; it sent no form.
  EXPECT_EQ(window_->Browser().CurrentUri(), "http://teach.test/names");
  ASSERT_EQ(announced.size(), 4u);
  for (std::size_t i = 0; i < announced.size(); ++i) EXPECT_EQ(announced[i], TeachingQuestion(i));
}

// Cancelled with the bar's button, teaching starts again with F4 on the
// same page wherever the keyboard is: where the bar's button left it, in
// the page, in one of the window's fields.
TEST_F(TeachingTest, F4AfterCancellingStartsTeachingAgainWhereverTheFocusIs) {
  StartWindow();
  Open("/ids");
  const std::pair<const char*, std::function<void()>> places[] = {
      {"where the bar's button left it", [] {}},
      {"in the page", [&] { ClickAt(ScreenPointOf("#post-title")); }},
      {"in the title field",
       [&] {
         wxTextCtrl* field = window_->Controls().titleField;
         field->SetFocus();
         PumpUntil([&] { return wxWindow::FindFocus() == field; }, 1000);
       }},
  };
  StartTeaching();
  for (const auto& [what, place] : places) {
    SCOPED_TRACE(what);
    Click(Bar()->CancelButton());
    ASSERT_TRUE(PumpUntil([&] { return !Bar()->IsShown(); }));
    ASSERT_EQ(Script("return typeof globalThis.quillbayPicking;"), "undefined");
    place();
    Key(WXK_F4);
    ASSERT_TRUE(PumpUntil([&] { return Asking(1); })) << Question();
  }
  Pick("#post-url", 2);
  EXPECT_TRUE(boxes_.empty());
}

// The page's own made-up clicks on a field pick nothing; the user's click
// does.
TEST_F(TeachingTest, ThePagesOwnEventsPickNothing) {
  StartWindow();
  Open("/ids?fake");
  StartTeaching();
  PumpFor(400);
  EXPECT_TRUE(Asking(1)) << Question();
  Pick("#post-url", 2);
  Pick("#post-title", 3);
  Skip(4);
  Skip(5);
  EXPECT_EQ(Taught().selectors.url, "#post-url");
  EXPECT_EQ(Taught().selectors.title, "#post-title");
}

// Cancelling, in the bar or in the dialog, leaves the services file as it
// was and the page as it was: its links work again.
TEST_F(TeachingTest, CancellingLeavesTheFileAndThePageAlone) {
  fs::create_directories(store_->Folder());
  const std::string before = "{\"services\": []}\n";
  WriteBytes(servicesFile_, before);
  StartWindow();
  Open("/ids");
  StartTeaching();
  Pick("#post-url", 2);
  Click(Bar()->CancelButton());
  ASSERT_TRUE(PumpUntil([&] { return !Bar()->IsShown(); }));
  EXPECT_EQ(Script("return typeof globalThis.quillbayPicking;"), "undefined");
  EXPECT_EQ(window_->TeachDialogWindow(), nullptr);

  StartTeaching();
  Pick("#post-url", 2);
  for (int step = 2; step <= 4; ++step) Skip(step + 1);
  const std::size_t buttons = window_->Controls().catalogueServiceButtons.size();
  wxWindow* cancel = window_->TeachDialogWindow()->FindWindow(wxID_CANCEL);
  ASSERT_TRUE(cancel);
  Click(cancel);
  ASSERT_TRUE(PumpUntil([&] { return window_->TeachDialogWindow() == nullptr; }));
  EXPECT_EQ(ReadServicesFile(), before);
  EXPECT_EQ(window_->Controls().catalogueServiceButtons.size(), buttons);
  EXPECT_TRUE(boxes_.empty());

  // The link goes where it leads again.
  ClickAt(ScreenPointOf("#away"));
  ASSERT_TRUE(
      PumpUntil([&] { return window_->Browser().CurrentUri() == "http://teach.test/away"; }));
}

// A page opened with a one-time value in its address: the dialog offers
// each parameter with a check box, the token unticked, and what is saved
// follows the boxes; the service is recognised by the page's folder.
TEST_F(TeachingTest, ThePagesParametersAreOfferedWithTokensUnticked) {
  StartWindow();
  Open("/ids?board=3&_wpnonce=1f2e3d4c5b");
  StartTeaching();
  Pick("#post-url", 2);
  for (int step = 2; step <= 4; ++step) Skip(step + 1);
  TeachDialog* dialog = window_->TeachDialogWindow();
  ASSERT_TRUE(dialog);
  const std::vector<wxCheckBox*>& boxes = dialog->ParameterBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]->GetLabel().utf8_string(), "board=3");
  EXPECT_TRUE(boxes[0]->GetValue());
  EXPECT_EQ(boxes[1]->GetLabel().utf8_string(), "_wpnonce=1f2e3d4c5b");
  EXPECT_FALSE(boxes[1]->GetValue());
  EXPECT_EQ(Taught().addPage, "http://teach.test/ids?board=3");
  EXPECT_EQ(Taught().recognise, "http://teach.test/");
  EXPECT_EQ(dialog->Preview()->GetValue().utf8_string().find("_wpnonce"), std::string::npos);

  // Ticked by the user, the token is kept; the board, unticked, goes.
  Click(boxes[1]);
  ASSERT_TRUE(PumpUntil([&] { return boxes[1]->GetValue(); }));
  Click(boxes[0]);
  ASSERT_TRUE(PumpUntil([&] { return !boxes[0]->GetValue(); }));
  EXPECT_EQ(Taught().addPage, "http://teach.test/ids?_wpnonce=1f2e3d4c5b");
  EXPECT_NE(dialog->Preview()->GetValue().utf8_string().find(
                "\"http://teach.test/ids?_wpnonce=1f2e3d4c5b\""),
            std::string::npos)
      << dialog->Preview()->GetValue();
  Click(dialog->FindWindow(wxID_CANCEL));
  ASSERT_TRUE(PumpUntil([&] { return window_->TeachDialogWindow() == nullptr; }));
}

// With none of the web's pages on show, the bar asks for the page's address
// first (only http and https ones are opened) and teaching begins once it
// has loaded. Teaching with nothing picked saves nothing and says so.
TEST_F(TeachingTest, ThePageIsAskedForAndNothingPickedSavesNothing) {
  StartWindow();
  const std::string start = window_->Browser().CurrentUri();
  Key(WXK_F4);
  ASSERT_TRUE(PumpUntil([&] { return Bar()->AddressField()->IsShownOnScreen(); }));
  EXPECT_FALSE(Bar()->SkipButton()->IsShown());
  EXPECT_TRUE(boxes_.empty());
  Bar()->AddressField()->SetValue("javascript:alert(1)");
  Click(Bar()->OpenButton());
  ASSERT_TRUE(PumpUntil([&] { return Question().find("http или https") != std::string::npos; }))
      << Question();
  EXPECT_EQ(window_->Browser().CurrentUri(), start);

  Bar()->AddressField()->SetValue(" http://teach.test/ids ");
  Bar()->AddressField()->SetFocus();
  PumpFor(50);
  Key(WXK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return Asking(1); })) << Question();
  EXPECT_EQ(window_->Browser().CurrentUri(), "http://teach.test/ids");

  for (int step = 1; step <= 4; ++step) {
    Key(WXK_ESCAPE);
    if (step < 4) WaitForStep(step + 1);
  }
  ASSERT_TRUE(PumpUntil([&] { return boxes_.size() == 1; }));
  EXPECT_EQ(boxes_[0].text, "Не выбрано ни одного поля: сервис не сохранён.");
  EXPECT_FALSE(Bar()->IsShown());
  EXPECT_EQ(window_->TeachDialogWindow(), nullptr);
  EXPECT_FALSE(fs::exists(servicesFile_));
}

class TeachingSaveTest : public TeachingTest {
 protected:
  // Teaches /names (every field by the pointer), names the service and
  // saves it with hashtags; returns its id.
  std::string TeachAndSave() {
    Open("/names");
    StartTeaching();
    Pick("[data-role=url]", 2);
    Pick("[data-role=title]", 3);
    Pick("[data-role=description]", 4);
    Pick("[data-role=tags]", 5);
    TeachDialog* dialog = window_->TeachDialogWindow();
    EXPECT_EQ(dialog->NameField()->GetValue(), "teach.test");
    dialog->NameField()->SetValue(wxString::FromUTF8("Форум \"Тест\""));
    dialog->TagStyleChoice()->SetSelection(2);
    wxCommandEvent chosen(wxEVT_RADIOBOX, dialog->TagStyleChoice()->GetId());
    chosen.SetInt(2);
    dialog->TagStyleChoice()->GetEventHandler()->ProcessEvent(chosen);
    // The dialog shows what will be saved.
    const std::string preview = dialog->Preview()->GetValue().utf8_string();
    EXPECT_NE(preview.find("\"hashtags\""), std::string::npos) << preview;
    EXPECT_NE(preview.find("Форум \\\"Тест\\\""), std::string::npos) << preview;
    const std::string id = dialog->Service().id;
    Click(dialog->SaveButton());
    EXPECT_TRUE(PumpUntil([&] { return window_->TeachDialogWindow() == nullptr; }));
    return id;
  }

  // The button of `id` fills /names with the texts.
  void ExpectButtonFills(const std::string& id) {
    FlatButton* button = window_->ServiceButton(id);
    ASSERT_TRUE(button);
    ASSERT_TRUE(PumpUntil([&] { return button->IsShownOnScreen(); }));
    Open("/ids");
    TypeTexts();
    ClickInColumn(button);
    ASSERT_TRUE(PumpUntil([&] {
      return window_->Browser().CurrentUri() == "http://teach.test/names" &&
             !window_->Browser().IsLoading() && ValueOfRole("url") == "";
    })) << window_->Browser().CurrentUri()
        << " " << ValueOfRole("url");
    Click(window_->Controls().fillButton);
    ASSERT_TRUE(PumpUntil([&] { return ValueOfRole("url") == kUrl; })) << ValueOfRole("url");
    EXPECT_EQ(ValueOfRole("title"), kTitle);
    EXPECT_EQ(ValueOfRole("description"), kDescription);
    EXPECT_EQ(ValueOfRole("tags"), "#блог #заметки");
    EXPECT_TRUE(PumpUntil([&] { return button->IsTicked(); }));
  }
};

// The file keeps every other entry byte for byte; the service is read back
// as taught; its button comes at once and fills, and again after a restart.
TEST_F(TeachingSaveTest, TheTaughtServiceIsAddedAndItsButtonFillsBeforeAndAfterARestart) {
  fs::create_directories(store_->Folder());
  const std::string entries =
      "{\"services\":[\r\n"
      "  {\"id\":\"mine\",  \"name\":\"Мой\", \"share\":\"https://mine.example/s?u={url}\"},\r\n"
      "  {\"id\": \"odd\", \"unknown\": [1, \"]\"], \"name\": \"x\", \"share\": 5}";
  const std::string after = "\r\n], \"comment\": \"kept\"}\r\n";
  WriteBytes(servicesFile_, entries + after);
  StartWindow();
  const std::string id = TeachAndSave();
  EXPECT_EQ(id, "teach-test");
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;

  const std::string saved = ReadServicesFile();
  EXPECT_EQ(saved.substr(0, entries.size()), entries);
  EXPECT_EQ(saved.substr(saved.size() - after.size()), after);
  const CatalogueReading reading = ReadServiceCatalogue(saved, servicesFile_);
  ASSERT_FALSE(reading.failure);
  ASSERT_EQ(reading.services.size(), 2u);
  const CatalogueService& taught = reading.services.back();
  EXPECT_EQ(taught.id, "teach-test");
  EXPECT_EQ(taught.name, "Форум \"Тест\"");
  EXPECT_EQ(taught.addPage, "http://teach.test/names");
  EXPECT_EQ(taught.recognise, "http://teach.test/");
  EXPECT_EQ(taught.selectors.tags, "input[name=\"labels[]\"]");
  EXPECT_EQ(taught.tagStyle, TagStyle::kHashtags);

  ExpectButtonFills(id);

  window_->Destroy();
  window_ = nullptr;
  PumpFor(100);
  Start();
  ASSERT_TRUE(WaitForPageText("Анна"));
  EXPECT_TRUE(boxes_.empty());
  ExpectButtonFills(id);
}

// A services file that is no JSON is kept as a backup before the taught
// service is saved in a new one, and the blogger is told where.
TEST_F(TeachingSaveTest, ADamagedFileIsBackedUpFirst) {
  fs::create_directories(store_->Folder());
  const std::string damaged = "{\"services\": [ {\"id\": \"half\"";
  WriteBytes(servicesFile_, damaged);
  StartWindow();
  ASSERT_EQ(boxes_.size(), 1u);  // the file could not be read at the start
  const std::string id = TeachAndSave();
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_NE(boxes_[1].text.find("services.json.bak-"), std::string::npos) << boxes_[1].text;
  std::vector<std::string> backups;
  for (const std::string& name : FolderEntries(store_->Folder()))
    if (name.rfind("services.json.bak-", 0) == 0) backups.push_back(name);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(ReadBytes(store_->Folder() + "/" + backups[0]), damaged);
  const CatalogueReading reading = ReadServiceCatalogue(ReadServicesFile(), servicesFile_);
  ASSERT_FALSE(reading.failure);
  ASSERT_EQ(reading.services.size(), 1u);
  EXPECT_EQ(reading.services[0].id, id);
  ExpectButtonFills(id);
}

// A form with an editable region, taught and saved with the dialog's
// choices as they come, is filled as typing would: the region gets the
// description, the text area the tags as a comma list.
TEST_F(TeachingSaveTest, ATaughtEditableRegionIsFilled) {
  StartWindow();
  Open("/areas");
  StartTeaching();
  Pick("[data-role=url]", 2);
  Pick("[data-role=title]", 3);
  Pick("#editor p", 4);
  Pick("[data-role=tags]", 5);
  const std::string id = window_->TeachDialogWindow()->Service().id;
  Click(window_->TeachDialogWindow()->SaveButton());
  ASSERT_TRUE(PumpUntil([&] { return window_->TeachDialogWindow() == nullptr; }));
  TypeTexts();
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return ValueOfRole("description") == kDescription; }))
      << ValueOfRole("description");
  EXPECT_EQ(ValueOfRole("url"), kUrl);
  EXPECT_EQ(ValueOfRole("title"), kTitle);
  EXPECT_EQ(ValueOfRole("tags"), "блог, заметки");
  EXPECT_TRUE(PumpUntil([&] { return window_->ServiceButton(id)->IsTicked(); }));
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
}

}  // namespace
}  // namespace quillbay::test
