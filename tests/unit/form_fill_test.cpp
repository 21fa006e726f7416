// Form services of the services catalogue in the fill command: after the
// thirteen, one step of typed texts on the page the fill started on; fields
// that did not take or keep their text are named in one notice.
#include <gtest/gtest.h>

#include <map>

#include "services/fill_command.h"
#include "support/fake_dom.h"

namespace quillbay {
namespace {

using Strings = std::vector<std::string>;
using Places = std::vector<std::size_t>;

LivingService BlogForm() {
  LivingService form;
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
                        [this](const std::string& notice) { notices_.push_back(notice); },
                        {{14, &form_}, {15, &other_}}};
    Places filled;
    bool ended = false;
    EXPECT_TRUE(fill_.Start(env, [&](const Places& places) {
      filled = places;
      ended = true;
    }));
    dom_.Settle();
    EXPECT_TRUE(ended);
    return filled;
  }

  test::FakeDom dom_;
  Strings notices_;
  LivingService form_ = BlogForm();
  LivingService other_ = [] {
    LivingService o = BlogForm();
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

TEST_F(FormFillTest, AMissingFieldEndsTheWritesAndOneWrittenFieldFills) {
  dom_.AddElements({"input[name=link]", ".ttl"});
  EXPECT_EQ(Fill(), Places{14});
  EXPECT_EQ(dom_.log, (Strings{"type input[name=link]=http://b.example/", "type .ttl=Заголовок"}));

  dom_.log.clear();
  dom_.elements.clear();
  EXPECT_EQ(Fill(), Places{});
  EXPECT_EQ(dom_.log, Strings{});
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
       {14},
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
                      {{14, &form_}, {15, &other_}}};
  Places filled = {99};
  ASSERT_TRUE(fill_.Start(env, [&](const Places& places) { filled = places; }));
  dom_.Settle();
  EXPECT_EQ(notices_.size(), 1u);
  EXPECT_EQ(filled, Places{14});
  EXPECT_EQ(dom_.stepsSent, 1);
  EXPECT_FALSE(fill_.Running());
}

}  // namespace
}  // namespace quillbay
