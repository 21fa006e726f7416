// Form services of the services catalogue in the fill command: after the
// thirteen, one step of selector writes on the page the fill started on.
#include <gtest/gtest.h>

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
                        [](const std::string&) {},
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
  EXPECT_EQ(dom_.log, (Strings{"value input[name=link]=http://b.example/", "value .ttl=Заголовок",
                               "value textarea=Описание", "value [name=tags]=#мойблог #заметки"}));
  EXPECT_EQ(dom_.stepsSent, 1);
}

TEST_F(FormFillTest, AMissingFieldEndsTheWritesAndOneWrittenFieldFills) {
  dom_.AddElements({"input[name=link]", ".ttl"});
  EXPECT_EQ(Fill(), Places{14});
  EXPECT_EQ(dom_.log,
            (Strings{"value input[name=link]=http://b.example/", "value .ttl=Заголовок"}));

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

}  // namespace
}  // namespace quillbay
