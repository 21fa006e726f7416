#include <gtest/gtest.h>

#include <map>

#include "browser/built_in_pages.h"
#include "browser/navigation_interception.h"
#include "services/fill_command.h"
#include "services/service_catalogue.h"
#include "support/browser_fixture.h"

namespace quillbay::test {
namespace {

// The fill command in the real engine, on local copies of the services' pages
// reached at the services' real addresses.
class FillInEngineTest : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    host_->SetBeforeNavigate([this](std::string& address, bool& cancel) {
      InterceptNavigation(state_, address, cancel, [](const std::string&) {});
    });
  }

  FillEnvironment Env() {
    return {*host_, [this] { return state_.currentAddress; },
            [this](InputField f) { return fields_[f]; },
            [this](const std::string& m) { notices_.push_back(m); }};
  }

  // One press of the button; waits for the fill to end.
  void Fill() {
    bool ended = false;
    ASSERT_TRUE(command_.Start(Env(), [&](const auto&) { ended = true; }));
    ASSERT_TRUE(PumpUntil([&] { return ended; }));
  }

  void OpenService(const char* id) { LoadAndWait(FindService(id)->AddPageAddress()); }

  // Waits for the page that a submit click asked for.
  void WaitForPage(const std::string& prefix) {
    ASSERT_TRUE(PumpUntil([&] {
      return host_->CurrentUri().rfind(prefix, 0) == 0 && !host_->IsLoading() &&
             Eval("return document.readyState;") == "complete";
    })) << "still on "
        << host_->CurrentUri();
  }

  NavigationState state_;
  FillCommand command_;
  std::vector<std::string> notices_;
  std::map<InputField, std::string> fields_ = {
      {InputField::kUrl, "http://blog.example/2008/05/post.html?a=1&b=\"2\""},
      {InputField::kTitle, "Заголовок </script><script>document.title='x'</script>"},
      {InputField::kDescription, "back\\slash 'single' \"double\" \u2028 end"},
      {InputField::kTags, "tag one, tag two,three"}};
};

TEST_F(FillInEngineTest, EverySingleStepServiceReceivesTheTexts) {
  struct Case {
    const char* service;
    std::vector<std::pair<const char*, std::string>> expected;
  };
  const std::string url = fields_[InputField::kUrl], title = fields_[InputField::kTitle],
                    description = fields_[InputField::kDescription],
                    tags = fields_[InputField::kTags];
  const Case cases[] = {
      {"memori",
       {{"u_data[url]", url},
        {"u_data[name]", title},
        {"u_data[descr]", description},
        {"u_data[tags]", tags}}},
      {"moemesto",
       {{"url", url}, {"title", title}, {"desc", description}, {"tags", "tag_one tag_two three"}}},
      {"toodoo", {{"dig_url", url}, {"dig_title", title}, {"comment", description}}},
      {"myscoop",
       {{"link_URL", url},
        {"link_title", title},
        {"link_note", description},
        {"link_tags", "tag one tag two three"}}},
      {"ruspace",
       {{"bookmark_url", url},
        {"bookmark_title", title},
        {"bookmark_desc", description},
        {"bookmark_tags", tags}}},
      {"yandex", {{"url", url}, {"name", title}, {"descr", description}, {"tags", tags}}},
      {"bobrdobr", {{"url", url}, {"name", title}, {"description", description}, {"tags", tags}}},
      {"misterwong",
       {{"bm_url", url},
        {"bm_description", title},
        {"bm_notice", description},
        {"bm_tags", "tag one tag two three"}}},
      {"webmarks", {{"url", url}, {"title", title}, {"tags", tags}}},
      {"myelect",
       {{"ctl00$ContentPlaceHolder1$tbxWebsite", url},
        {"ctl00$ContentPlaceHolder1$tbxName", title},
        {"ctl00$ContentPlaceHolder1$tbxDescription", description},
        {"ctl00$ContentPlaceHolder1$tbxKeywords", tags}}},
  };
  for (const auto& c : cases) {
    OpenService(c.service);
    EXPECT_EQ(state_.currentAddress, FindService(c.service)->AddPageAddress());
    Fill();
    for (const auto& [id, value] : c.expected)
      EXPECT_EQ(ValueOf(id), value) << c.service << " " << id;
  }
  EXPECT_TRUE(notices_.empty());
  EXPECT_NE(Eval("return document.title;"), "x");
  // webmarks has no description field and toodoo no tags: nothing else was
  // written on their pages.
  OpenService("toodoo");
  Fill();
  EXPECT_EQ(Eval("return document.querySelectorAll('input').length;"), "3");
}

TEST_F(FillInEngineTest, VaauGoesThroughBothPages) {
  OpenService("vaau");
  Fill();
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_TRUE(command_.Flags().vaauStepTwo);
  WaitForPage("http://www.vaau.ru/submit/step2?storyUrl=");
  EXPECT_EQ(state_.currentAddress.rfind("http://www.vaau.ru/submit/step2", 0), 0u);
  Fill();
  EXPECT_EQ(ValueOf("storyTitle"), fields_[InputField::kTitle]);
  EXPECT_EQ(ValueOf("storyDesc"), fields_[InputField::kDescription]);
  EXPECT_FALSE(command_.Flags().vaauStepTwo);
}

TEST_F(FillInEngineTest, LopasClicksTheSecondSubmitAndFillsTheSecondPage) {
  OpenService("lopas");
  Fill();
  ASSERT_EQ(notices_, (std::vector<std::string>{"Нажмите еще раз \"заполнить поля\""}));
  WaitForPage("http://www.lopas.ru/add_story.php/step2?story_url=");
  const auto requests = sites_->Control("/_control/requests");
  EXPECT_EQ(requests.find("/search"), std::string::npos) << "the search box's submit was clicked";
  Fill();
  EXPECT_EQ(ValueOf("story_title"), fields_[InputField::kTitle]);
  EXPECT_EQ(ValueOf("story_desc"), fields_[InputField::kDescription]);
  EXPECT_EQ(ValueOf("story_tags"), fields_[InputField::kTags]);
  EXPECT_FALSE(command_.Flags().lopasStepTwo);
}

TEST_F(FillInEngineTest, News2ShowsTheTagBlockOnTheSecondPage) {
  OpenService("news2");
  Fill();
  ASSERT_EQ(notices_.size(), 1u);
  WaitForPage("http://news2.ru/add_story.php/step2?link=");
  Fill();
  EXPECT_EQ(ValueOf("title"), fields_[InputField::kTitle]);
  EXPECT_EQ(ValueOf("description"), fields_[InputField::kDescription]);
  EXPECT_EQ(ValueOf("f_tags"), fields_[InputField::kTags]);
  EXPECT_EQ(Eval("return document.getElementById('tag_show').style.display;"), "block");
  EXPECT_EQ(Eval("return document.getElementById('tag_show_link').style.display;"), "none");
  EXPECT_FALSE(command_.Flags().news2StepTwo);
}

}  // namespace
}  // namespace quillbay::test
