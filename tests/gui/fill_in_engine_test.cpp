#include <gtest/gtest.h>

#include <map>

#include "browser/built_in_pages.h"
#include "browser/navigation_interception.h"
#include "common/json.h"
#include "services/bookmark_services.h"
#include "services/fill_command.h"
#include "support/browser_fixture.h"
#include "support/service_fields.h"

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
  // The tags each service receives for "tag one, tag two,three".
  const std::map<std::string, std::string> rewritten = {{"moemesto", "tag_one tag_two three"},
                                                        {"myscoop", "tag one tag two three"},
                                                        {"misterwong", "tag one tag two three"}};
  int services = 0;
  for (const auto& page : ServiceFieldTable()) {
    if (page.page != 1 || FindRecipe(page.service)->flag != StepFlag::kNone) continue;
    ++services;
    SCOPED_TRACE(page.service);
    OpenService(page.service.c_str());
    EXPECT_EQ(state_.currentAddress, FindService(page.service)->AddPageAddress());
    Fill();
    const auto tags = rewritten.find(page.service);
    const std::string texts[] = {
        fields_[InputField::kUrl], fields_[InputField::kTitle], fields_[InputField::kDescription],
        tags != rewritten.end() ? tags->second : fields_[InputField::kTags]};
    for (std::size_t i = 0; i < 4; ++i)
      if (!page.ids[i].empty()) {
        EXPECT_EQ(ValueOf(page.ids[i]), texts[i]) << page.ids[i];
      }
    // Every other field of the page is left as it was: webmarks has no
    // description field and toodoo no tags, and neither text lands elsewhere.
    const std::string others = Eval(
        "const written = JSON.parse(request);"
        "return Array.from(document.querySelectorAll('input'))"
        "  .filter(e => !written.includes(e.id) && e.value !== '').map(e => e.id).join(' ');",
        "[" + JsonString(page.ids[0]) + "," + JsonString(page.ids[1]) + "," +
            JsonString(page.ids[2]) + "," + JsonString(page.ids[3]) + "]");
    EXPECT_EQ(others, "");
    EXPECT_EQ(ValueOf("other_field"), "");
  }
  EXPECT_EQ(services, 10);
  EXPECT_TRUE(notices_.empty());
  EXPECT_NE(Eval("return document.title;"), "x");
}

TEST_F(FillInEngineTest, VaauGoesThroughBothPages) {
  OpenService("vaau");
  Fill();
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_TRUE(command_.Flags().vaauAtSecondStep);
  WaitForPage("http://www.vaau.ru/submit/step2?storyUrl=");
  EXPECT_EQ(state_.currentAddress.rfind("http://www.vaau.ru/submit/step2", 0), 0u);
  Fill();
  EXPECT_EQ(ValueOf("storyTitle"), fields_[InputField::kTitle]);
  EXPECT_EQ(ValueOf("storyDesc"), fields_[InputField::kDescription]);
  EXPECT_FALSE(command_.Flags().vaauAtSecondStep);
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
  EXPECT_FALSE(command_.Flags().lopasAtSecondStep);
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
  EXPECT_FALSE(command_.Flags().news2AtSecondStep);
}

}  // namespace
}  // namespace quillbay::test
