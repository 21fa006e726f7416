// Texts typed into today's script-driven pages in the real engine: a page
// that keeps its own copy of its fields from input events gets the texts
// into that copy, a field that cannot take a text is reported and left
// alone, and a field the page clears is reported; the form services of the
// user's file are filled this way, with one notice naming what went wrong.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "services/bookmark_services.h"
#include "services/catalogue_reading.h"
#include "support/browser_fixture.h"
#include "support/main_window_fixture.h"
#include "support/test_files.h"
#include "widgets/flat_button_ui.h"

namespace quillbay::test {
namespace {

const std::string kUrl = "http://blog.example/post?a=1&b=2#top";
const std::string kTitle = "Заголовок & \"кавычки\" </b> + 100%";
const std::string kDescription = "первая строка\nвторая #строка; 'ещё'";
const std::string kTags = "tag one, tag two,three";

PageOperation Type(const std::string& selector, const std::string& text) {
  return {PageOperation::Kind::kType, PageTarget::Selector(selector), text};
}

// The bodies posted to the state page's /sent, in order.
std::vector<nlohmann::json> SentStates(FixtureServer& sites) {
  std::vector<nlohmann::json> sent;
  for (const auto& request : nlohmann::json::parse(sites.Control("/_control/requests")))
    if (request["method"] == "POST" && request["path"] == "/sent")
      sent.push_back(nlohmann::json::parse(request["body"].get<std::string>()));
  return sent;
}

const nlohmann::json kTypedState = {
    {"url", kUrl}, {"title", kTitle}, {"description", kDescription}, {"tags", kTags}};

using TypingInEngineTest = BrowserFixture;

TEST_F(TypingInEngineTest, APlainWriteIsLostWhereATypedTextReachesThePagesOwnCopy) {
  for (const char* page : {"/new", "/rich"}) {
    SCOPED_TRACE(page);
    sites_->Control("/_control/reset");
    // The page's copy misses what is written without events: it sends
    // nothing but what the fields had of their own.
    LoadAndWait(std::string("http://state.test") + page);
    const PageStep plain{{{PageOperation::Kind::kWrite, PageTarget::Id("link"), kUrl},
                          {PageOperation::Kind::kWrite, PageTarget::Id("title"), kTitle}}};
    ASSERT_TRUE(RunStep(*host_, plain).Complete(plain));
    ASSERT_EQ(ValueOf("title"), kTitle);
    Eval("document.getElementById('send').click();");
    ASSERT_TRUE(PumpUntil([&] { return SentStates(*sites_).size() == 1; }));
    EXPECT_EQ(SentStates(*sites_)[0], nlohmann::json::object());

    LoadAndWait(std::string("http://state.test") + page);
    const PageStep typed{{Type("#link", kUrl), Type("#title", kTitle), Type("#body", kDescription),
                          Type("#tags", kTags)}};
    const PageStepAnswer answer = RunStep(*host_, typed);
    EXPECT_TRUE(answer.Complete(typed)) << answer.failure;
    EXPECT_TRUE(answer.problems.empty()) << answer.problems.size();
    Eval("document.getElementById('send').click();");
    ASSERT_TRUE(PumpUntil([&] { return SentStates(*sites_).size() == 2; }));
    EXPECT_EQ(SentStates(*sites_)[1], kTypedState);
  }
}

// A page that records the events its document sees, and watches one field
// the way frameworks do: "value" replaced on the element itself, so that the
// page's own writes are known and only a change made by typing differs.
constexpr const char* kEventsPage = R"(<html><body>
<input id="watched"><textarea id="area"></textarea><div id="region" contenteditable="true">old</div>
<script>
const seen = [];
for (const type of ["beforeinput", "input", "change"])
  document.addEventListener(type, e => {
    seen.push([type, e.target.id, e.inputType || "", e.data || "", e.bubbles].join(" "));
    document.body.dataset.seen = JSON.stringify(seen);
  });
const watched = document.getElementById("watched");
const own = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value");
let known = "";
Object.defineProperty(watched, "value", {
  get() { return own.get.call(this); },
  set(v) { known = v; own.set.call(this, v); },
});
watched.addEventListener("input", () => {
  document.body.dataset.watched = watched.value !== known ? "typed " + watched.value : "missed";
});
</script></body></html>)";

TEST_F(TypingInEngineTest, ATypedTextComesWithBubblingEventsAsTypingWould) {
  WriteAndWait(kEventsPage);
  const PageStep step{
      {Type("#watched", "один"), Type("#area", "два\r\nтри"), Type("#region", "четыре")}};
  const PageStepAnswer answer = RunStep(*host_, step);
  EXPECT_TRUE(answer.Complete(step)) << answer.failure;
  EXPECT_TRUE(answer.problems.empty());
  const auto seen = nlohmann::json::parse(Eval("return document.body.dataset.seen;"));
  EXPECT_EQ(seen, nlohmann::json({"input watched insertText один true", "change watched   true",
                                  "input area insertText два\r\nтри true", "change area   true",
                                  "beforeinput region insertText четыре true",
                                  "input region insertText четыре true"}));
  // The framework's watch on the element did not see the write: to it the
  // change came from typing.
  EXPECT_EQ(Eval("return document.body.dataset.watched;"), "typed один");
  EXPECT_EQ(Eval("return document.getElementById('area').value;"), "два\nтри");
  EXPECT_EQ(Eval("return document.getElementById('region').innerText;"), "четыре");
}

TEST_F(TypingInEngineTest, FieldsThatCannotTakeOrKeepATextAreReportedAndTheStepGoesOn) {
  WriteAndWait(R"(<html><body>
<input id="disabled" disabled value="d"><input id="readonly" readonly value="r">
<fieldset disabled><input id="inset" value="f"></fieldset>
<input id="box" type="checkbox"><input id="number" type="number" value="1">
<div id="plain">p</div><div id="shut" contenteditable="false">s</div>
<input id="clears"><input id="upper"><input id="redrawn"><input id="mail" type="email">
<div id="emptied" contenteditable="true">old</div><div id="lines" contenteditable="true">old</div>
<input id="fine"><input id="after">
<script>
document.getElementById("clears").addEventListener("input", e => setTimeout(() => { e.target.value = ""; }, 0));
document.getElementById("upper").addEventListener("change", e => { e.target.value = e.target.value.toUpperCase(); });
// A framework may draw a field anew: the new one holds the text.
document.getElementById("redrawn").addEventListener("change", e => {
  const fresh = e.target.cloneNode();
  fresh.value = e.target.value;
  e.target.replaceWith(fresh);
});
</script></body></html>)");
  using Kind = PageProblem::Kind;
  struct Case {
    const char* id;
    std::optional<Kind> problem;
    std::string text;
    // The value afterwards; a region's text as laid out, without the line
    // break the engine keeps at a region's end after editing.
    std::string kept;
  };
  const Case cases[] = {
      {"disabled", Kind::kDisabled, "текст", "d"},
      {"readonly", Kind::kReadOnly, "текст", "r"},
      {"inset", Kind::kDisabled, "текст", "f"},
      {"box", Kind::kNotText, "текст", "on"},
      {"number", Kind::kNotText, "12", "1"},
      {"plain", Kind::kNotText, "текст", "p"},
      {"shut", Kind::kNotText, "текст", "s"},
      {"clears", Kind::kReset, "текст", ""},
      {"upper", Kind::kReset, "abc", "ABC"},
      {"redrawn", std::nullopt, "текст", "текст"},
      // The engine keeps an e-mail address without its blanks and breaks.
      {"mail", std::nullopt, " a@b.example\n ", "a@b.example"},
      {"emptied", std::nullopt, "", ""},
      {"lines", std::nullopt, "\nодин\r\n\nдва\n", "\nодин\n\nдва\n"},
      {"fine", std::nullopt, "текст", "текст"},
  };
  PageStep step;
  for (const Case& c : cases) step.operations.push_back(Type(std::string("#") + c.id, c.text));
  // A field that is not there, or a selector the engine cannot read, is
  // reported too, and the fields after it still get their texts.
  step.operations.push_back(Type("#missing", "x"));
  step.operations.push_back(Type("input[name=", "x"));
  step.operations.push_back(Type("#after", "потом"));
  const PageStepAnswer answer = RunStep(*host_, step);
  EXPECT_EQ(answer.done, step.operations.size());
  EXPECT_EQ(answer.failure, "");
  std::vector<PageProblem> expected;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    if (cases[i].problem) expected.push_back({i, *cases[i].problem});
  expected.push_back({std::size(cases), Kind::kMissing});
  expected.push_back({std::size(cases) + 1, Kind::kBadSelector});
  EXPECT_EQ(answer.problems, expected);
  EXPECT_EQ(Eval("return document.getElementById('after').value;", ""), "потом");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(
        Eval("const e = document.getElementById(request);"
             "return e instanceof HTMLInputElement ? e.value : e.innerText.replace(/\\n$/, '');",
             c.id),
        c.kept);
  }
}

// The user's file: form services on the state pages.
constexpr const char* kStateServices = R"j({"services": [
  {"id": "stateform", "name": "Своя копия",
   "form": {"addPage": "http://state.test/new", "url": "#link", "title": "#title",
            "description": "#body", "tags": "#tags"}},
  {"id": "staterich", "name": "Редактор",
   "form": {"addPage": "http://state.test/rich", "url": "#link", "title": "#title",
            "description": "#body", "tags": "#tags"}},
  {"id": "statelocked", "name": "Закрытая форма",
   "form": {"addPage": "http://state.test/locked", "url": "#link", "title": "#title",
            "description": "#body", "tags": "#tags"}}
]})j";

class TypingFillTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    std::filesystem::create_directories(store_->Folder());
    WriteBytes(servicesFile_, kStateServices);
    // Only the state services are shown, so the column is short.
    std::vector<std::string> hidden;
    for (const auto& service : BookmarkServices()) hidden.emplace_back(service.id);
    for (const auto& service : LoadServiceCatalogues("").services) hidden.push_back(service.id);
    ASSERT_TRUE(serviceChoices_->Save({hidden, ""}));
    StoreName("Анна");
    Start();
    ASSERT_TRUE(WaitForPageText("Анна"));
    SetTexts(kUrl, kTitle, kDescription, kTags);
  }

  // Opens the service's page with its button (scrolled into the column's
  // view) and waits until it is up.
  void Open(const char* id, const std::string& address) {
    ClickInColumn(window_->ServiceButton(id));
    ASSERT_TRUE(PumpUntil([&] {
      return window_->Browser().CurrentUri() == address && !window_->Browser().IsLoading() &&
             ValueAt("#tags") == "";
    }));
  }

  bool Ticked(const char* id) { return window_->ServiceButton(id)->IsTicked(); }
};

TEST_F(TypingFillTest, AScriptDrivenFormGetsTheTextsIntoTheStateItSubmits) {
  const std::pair<const char*, const char*> services[] = {{"stateform", "http://state.test/new"},
                                                          {"staterich", "http://state.test/rich"}};
  std::size_t sent = 0;
  for (const auto& [id, address] : services) {
    SCOPED_TRACE(id);
    Open(id, address);
    EXPECT_FALSE(Ticked(id));
    window_->Controls().titleField->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == window_->Controls().titleField; }));
    Click(window_->Controls().fillButton);
    ASSERT_TRUE(PumpUntil([&] { return Ticked(id); }));
    // Typing into the page, an editable region's focus included, leaves the
    // keyboard with the program's field.
    EXPECT_EQ(wxWindow::FindFocus(), window_->Controls().titleField);
    EXPECT_FALSE(gtk_widget_has_focus(GTK_WIDGET(window_->Browser().NativeView())));
    EXPECT_EQ(ValueAt("#title"), kTitle);
    RunScript(window_->Browser(), "document.getElementById('send').click();");
    ASSERT_TRUE(PumpUntil([&] { return SentStates(*sites_).size() == sent + 1; }));
    EXPECT_EQ(SentStates(*sites_)[sent++], kTypedState);
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(TypingFillTest, FieldsThePageRefusesOrClearsAreNamedInOneNoticeAndLeftAlone) {
  Open("statelocked", "http://state.test/locked");
  Click(window_->Controls().fillButton);
  ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); }));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].kind, BoxKind::kNotice);
  EXPECT_EQ(boxes_[0].text,
            "«Закрытая форма» заполнен не полностью: адрес — поле недоступно; заголовок — поле "
            "только для чтения; описание — страница стёрла текст.");
  // Only the tags' field holds its text: the fill ends without a tick.
  ASSERT_TRUE(PumpUntil([&] { return !window_->FillRunning(); }));
  EXPECT_FALSE(Ticked("statelocked"));
  EXPECT_EQ(window_->Round().MarkedIds(), std::vector<std::string>{});
  EXPECT_EQ(ValueAt("#tags"), kTags);
  EXPECT_EQ(ValueAt("#link"), "закрыто");
  EXPECT_EQ(ValueAt("#title"), "как было");
  EXPECT_EQ(ValueAt("#body"), "");
  // The window shows a fill's notices through its queue of later tasks: a
  // task queued now runs after any notice the ended fill had queued.
  bool drained = false;
  window_->CallAfter([&] { drained = true; });
  ASSERT_TRUE(PumpUntil([&] { return drained; }));
  EXPECT_EQ(boxes_.size(), 1u);
}

}  // namespace
}  // namespace quillbay::test
