// Teaching the program a service in the real window and engine, on the
// forms of tests/fixtures/teach_pages.py: the bar's questions, picking by
// pointer and keyboard, the selectors found, skipping and cancelling, the
// dialog, the user's services file afterwards and the new button's fill.
#include <atk/atk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/teach_bar_ui.h"
#include "app/teach_dialog_ui.h"
#include "services/catalogue_reading.h"
#include "services/service_catalogue.h"
#include "support/main_window_fixture.h"
#include "support/test_files.h"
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

  std::string Script(const std::string& body, const std::string& request = {}) {
    try {
      return RunScript(window_->Browser(), body, request);
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  }

  TeachBar* Bar() { return window_->Controls().teachBar; }
  // The question as a screen reader has it (the label itself wraps).
  std::string Question() {
    const char* name = atk_object_get_name(gtk_widget_get_accessible(Bar()->Question()->GetHandle()));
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

  LivingService Taught() { return window_->TeachDialogWindow()->Service(); }

  std::string ReadServicesFile() { return ReadBytes(servicesFile_); }

  void TypeTexts() {
    window_->Controls().urlField->SetValue(wxString::FromUTF8(kUrl));
    window_->Controls().titleField->SetValue(wxString::FromUTF8(kTitle));
    window_->Controls().descriptionField->SetValue(wxString::FromUTF8(kDescription));
    window_->Controls().tagsField->SetValue(wxString::FromUTF8(kTags));
  }

  std::string ValueOfRole(const std::string& role) {
    return Script(
        "const e = document.querySelector('[data-role=' + request + ']');"
        "return e.isContentEditable ? e.innerText : e.value;",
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
  EXPECT_NE(Question().find("адрес записи"), std::string::npos) << Question();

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
  EXPECT_TRUE(
      nlohmann::json::parse(sites_->Control("/_control/requests")).back()["path"] == "/ids");

  Pick("#post-title", 3);
  Pick("#post-text", 4);
  Pick("#post-tags", 5);
  EXPECT_FALSE(Bar()->IsShown());
  const LivingService service = Taught();
  EXPECT_EQ(service.addPage, "http://teach.test/ids");
  EXPECT_EQ(service.recognise, "http://teach.test/ids");
  EXPECT_EQ(service.selectors.url, "#post-url");
  EXPECT_EQ(service.selectors.title, "#post-title");
  EXPECT_EQ(service.selectors.description, "#post-text");
  EXPECT_EQ(service.selectors.tags, "#post-tags");
  EXPECT_EQ(Script("return document.getElementById('post-url').getAttribute('style');"),
            "width: 300px");
  EXPECT_EQ(Script("return document.querySelector('[style*=outline]') === null;"), "true");
}

}  // namespace
}  // namespace quillbay::test
