// Form services of the services catalogue in the fill command: after the
// thirteen, one step of typed texts on the page the fill started on; fields
// that did not take or keep their text are named in one notice.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>

#include "services/fill_command.h"
#include "support/fake_dom.h"

namespace quillbay {
namespace {

using Strings = std::vector<std::string>;
using Places = std::vector<std::size_t>;

CatalogueService BlogForm() {
  CatalogueService form;
  form.id = "myblog";
  form.name = "Мой блог";
  form.addPage = "http://form.test/new";
  form.recognise = "http://form.test/";
  form.selectors = {"input[name=link]", ".ttl", "textarea", "[name=tags]"};
  form.tagStyle = TagStyle::kHashtags;
  return form;
}

class FormFillTest : public ::testing::Test {
 protected:
  Places Fill() {
    FillEnvironment env{dom_,
                        [this] { return address_; },
                        [](InputField field) {
                          switch (field) {
                            case InputField::kUrl:
                              return std::string("http://b.example/");
                            case InputField::kTitle:
                              return std::string("Заголовок");
                            case InputField::kDescription:
                              return std::string("Описание");
                            case InputField::kTags:
                              return std::string("мой блог, заметки");
                          }
                          return std::string();
                        },
                        [this](const std::string& notice) {
                          notices_.push_back(notice);
                          EXPECT_FALSE(dom_.Answering()) << notice;
                        },
                        {{14, &form_}, {15, &other_}},
                        Later()};
    Places filled;
    bool ended = false;
    EXPECT_TRUE(fill_.Start(env, [&](const Places& places) {
      filled = places;
      ended = true;
    }));
    Settle();
    EXPECT_TRUE(ended);
    return filled;
  }

  std::function<void(std::function<void()>)> Later() {
    return [this](std::function<void()> task) { loop_.push_back(std::move(task)); };
  }

  // The page's answers, and what the command left for after them.
  void Settle() {
    while (dom_.AnswerDue() || !loop_.empty()) {
      dom_.Settle();
      if (loop_.empty()) continue;
      const std::function<void()> task = std::move(loop_.front());
      loop_.pop_front();
      task();
    }
  }

  std::deque<std::function<void()>> loop_;

  test::FakeDom dom_;
  Strings notices_;
  CatalogueService form_ = BlogForm();
  CatalogueService other_ = [] {
    CatalogueService o = BlogForm();
    o.id = "other";
    o.recognise = "http://other.test/";
    return o;
  }();
  std::string address_ = "http://form.test/new";
  FillCommand fill_;
};

TEST_F(FormFillTest, TheFormOnShowGetsItsFieldsBySelector) {
  dom_.AddElements({"input[name=link]", ".ttl", "textarea", "[name=tags]"});
  EXPECT_EQ(Fill(), Places{14});
  EXPECT_EQ(dom_.log, (Strings{"type input[name=link]=http://b.example/", "type .ttl=Заголовок",
                               "type textarea=Описание", "type [name=tags]=#мойблог #заметки"}));
  EXPECT_EQ(notices_, Strings{});
  EXPECT_EQ(dom_.stepsSent, 1);
}

// A field the service names that the page does not have (the site changed
// its form), a selector the engine cannot read, or a field that refuses the
// text: the other fields still get theirs, the service is not filled, and
// one notice says what failed.
TEST_F(FormFillTest, AFieldMissingOrBrokenOrRefusedIsNamedAndTheServiceIsNotFilled) {
  struct Case {
    const char* what;
    std::vector<const char*> elements;
    std::vector<std::string> badSelectors;
    std::optional<PageProblem::Kind> titleProblem;
    const char* notice;
  };
  const Case cases[] = {
      {"the title missing",
       {"input[name=link]", "textarea", "[name=tags]"},
       {},
       {},
       "«Мой блог» заполнен не полностью: заголовок — поле не найдено."},
      {"the first field missing",
       {".ttl", "textarea", "[name=tags]"},
       {},
       {},
       "«Мой блог» заполнен не полностью: адрес — поле не найдено."},
      {"a broken selector",
       {"input[name=link]", ".ttl", "textarea", "[name=tags]"},
       {".ttl"},
       {},
       "«Мой блог» заполнен не полностью: заголовок — селектор поля неверен."},
      {"a refused field",
       {"input[name=link]", ".ttl", "textarea", "[name=tags]"},
       {},
       PageProblem::Kind::kReadOnly,
       "«Мой блог» заполнен не полностью: заголовок — поле только для чтения."},
      {"nothing there",
       {},
       {},
       {},
       "«Мой блог» не заполнен: адрес — поле не найдено; заголовок — поле не найдено; описание "
       "— поле не найдено; теги — поле не найдено."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dom_ = test::FakeDom();
    notices_.clear();
    for (const char* element : c.elements) dom_.elements[element];
    dom_.badSelectors = {c.badSelectors.begin(), c.badSelectors.end()};
    if (c.titleProblem) dom_.elements[".ttl"].problem = *c.titleProblem;
    EXPECT_EQ(Fill(), Places{});
    EXPECT_EQ(notices_, Strings{c.notice});
    EXPECT_EQ(dom_.stepsSent, 1);
    // The fields that are there and take a text got theirs all the same.
    if (dom_.elements.contains("[name=tags]")) {
      EXPECT_EQ(dom_.elements["[name=tags]"].value, "#мойблог #заметки");
    }
  }
}

TEST_F(FormFillTest, NoStepGoesToAnotherSitesPageOrToAPageThatCameAfter) {
  dom_.AddElements({"input[name=link]"});
  address_ = "http://elsewhere.test/new";
  EXPECT_EQ(Fill(), Places{});
  EXPECT_EQ(dom_.stepsSent, 0);

  // The page changes before the answer comes: nothing is marked, and the
  // next form service gets nothing.
  address_ = "http://form.test/new";
  FillEnvironment env{dom_,
                      [this] { return address_; },
                      [](InputField) { return std::string("x"); },
                      [](const std::string&) {},
                      {{14, &form_}, {15, &other_}}};
  Places filled = {99};
  ASSERT_TRUE(fill_.Start(env, [&](const Places& places) { filled = places; }));
  dom_.NewPage();
  dom_.Settle();
  EXPECT_EQ(filled, Places{});
  EXPECT_EQ(dom_.stepsSent, 1);
}

TEST_F(FormFillTest, FieldsThatRefuseOrLoseTheirTextAreNamedInOneNotice) {
  using Kind = PageProblem::Kind;
  struct Case {
    std::map<std::string, Kind> problems;  // by selector
    Places filled;
    Strings notices;
  };
  const Case cases[] = {
      {{{".ttl", Kind::kDisabled}, {"[name=tags]", Kind::kReset}},
       {},
       {"«Мой блог» заполнен не полностью: заголовок — поле недоступно; теги — страница стёрла "
        "текст."}},
      {{{"input[name=link]", Kind::kReadOnly},
        {".ttl", Kind::kNotText},
        {"textarea", Kind::kReset},
        {"[name=tags]", Kind::kDisabled}},
       {},
       {"«Мой блог» не заполнен: адрес — поле только для чтения; заголовок — не текстовое поле; "
        "описание — страница стёрла текст; теги — поле недоступно."}},
      {{}, {14}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notices.empty() ? "no problem" : c.notices[0]);
    dom_ = test::FakeDom();
    notices_.clear();
    dom_.AddElements({"input[name=link]", ".ttl", "textarea", "[name=tags]"});
    for (const auto& [selector, kind] : c.problems) dom_.elements[selector].problem = kind;
    EXPECT_EQ(Fill(), c.filled);
    EXPECT_EQ(notices_, c.notices);
    // The step went on past every refusal: each field was tried.
    EXPECT_EQ(dom_.stepsSent, 1);
    EXPECT_EQ(dom_.elements["[name=tags]"].value,
              c.problems.contains("[name=tags]") ? "" : "#мойблог #заметки");
  }
}

TEST_F(FormFillTest, ANavigationWhileTheNoticeIsOpenEndsTheFill) {
  dom_.AddElements({"input[name=link]", ".ttl", "textarea", "[name=tags]"});
  dom_.elements[".ttl"].problem = PageProblem::Kind::kReset;
  // The other form's page would be filled next if the fill went on.
  other_.recognise = "http://form.test/";
  FillEnvironment env{dom_,
                      [this] { return address_; },
                      [](InputField) { return std::string("x"); },
                      [this](const std::string& notice) {
                        notices_.push_back(notice);
                        dom_.NewPage();
                      },
                      {{14, &form_}, {15, &other_}},
                      Later()};
  Places filled = {99};
  ASSERT_TRUE(fill_.Start(env, [&](const Places& places) { filled = places; }));
  Settle();
  EXPECT_EQ(notices_.size(), 1u);
  EXPECT_EQ(filled, Places{});
  EXPECT_EQ(dom_.stepsSent, 1);
  EXPECT_FALSE(fill_.Running());
}

}  // namespace
}  // namespace quillbay
