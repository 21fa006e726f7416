#include "services/fill_command.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "services/service_catalogue.h"
#include "services/tag_rewriting.h"
#include "support/fake_dom.h"

namespace quillbay {
namespace {

using Log = std::vector<std::string>;

// A fill on a fake page, with the four fields and the address given.
class FillTest : public ::testing::Test {
 protected:
  void Fill() {
    FillEnvironment env{dom, [&] { return address; }, [&](InputField f) { return fields[f]; },
                        [&](const std::string& m) {
                          notices.push_back(m);
                          if (onNotice) onNotice();
                        }};
    filled = command.Run(env);
  }

  void OpenService(const char* id) {
    address = FindService(id)->AddPageAddress();
    dom = test::FakeDom();
  }

  test::FakeDom dom;
  std::string address;
  std::map<InputField, std::string> fields = {{InputField::kUrl, "http://blog.example/post"},
                                              {InputField::kTitle, "Title"},
                                              {InputField::kDescription, "Description"},
                                              {InputField::kTags, "tag one, tag two,three"}};
  std::vector<std::string> notices;
  std::function<void()> onNotice;
  FillCommand command;
  std::vector<std::size_t> filled;
};

std::size_t IndexOf(const char* id) { return FindService(id) - ServiceCatalogue().data(); }

TEST_F(FillTest, SingleStepServicesWriteTheirFieldsInOrder) {
  struct Case {
    const char* service;
    std::vector<const char*> ids;  // url, nazv, op, tags; "" = not written
    const char* tags;
  };
  const char* asTyped = "tag one, tag two,three";
  const Case cases[] = {
      {"memori", {"u_data[url]", "u_data[name]", "u_data[descr]", "u_data[tags]"}, asTyped},
      {"moemesto", {"url", "title", "desc", "tags"}, "tag_one tag_two three"},
      {"toodoo", {"dig_url", "dig_title", "comment", ""}, nullptr},
      {"myscoop", {"link_URL", "link_title", "link_note", "link_tags"}, "tag one tag two three"},
      {"ruspace", {"bookmark_url", "bookmark_title", "bookmark_desc", "bookmark_tags"}, asTyped},
      {"yandex", {"url", "name", "descr", "tags"}, asTyped},
      {"bobrdobr", {"url", "name", "description", "tags"}, asTyped},
      {"misterwong", {"bm_url", "bm_description", "bm_notice", "bm_tags"}, "tag one tag two three"},
      {"webmarks", {"url", "title", "", "tags"}, asTyped},
      {"myelect",
       {"ctl00$ContentPlaceHolder1$tbxWebsite", "ctl00$ContentPlaceHolder1$tbxName",
        "ctl00$ContentPlaceHolder1$tbxDescription", "ctl00$ContentPlaceHolder1$tbxKeywords"},
       asTyped},
  };
  for (const auto& c : cases) {
    OpenService(c.service);
    for (const char* id : c.ids)
      if (*id) dom.elements[id];
    Fill();
    Log expected;
    const char* texts[] = {"http://blog.example/post", "Title", "Description", c.tags};
    for (std::size_t i = 0; i < 4; ++i)
      if (*c.ids[i]) expected.push_back(std::string("value ") + c.ids[i] + "=" + texts[i]);
    EXPECT_EQ(dom.log, expected) << c.service;
    EXPECT_TRUE(notices.empty());
    // Repeating writes the current texts again.
    fields[InputField::kTitle] = "Second title";
    Fill();
    EXPECT_EQ(dom.elements[c.ids[1]].value, "Second title") << c.service;
    fields[InputField::kTitle] = "Title";
  }
}

TEST_F(FillTest, MissingElementEndsTheServiceSilentlyKeepingEarlierWrites) {
  OpenService("memori");
  dom.AddElements({"u_data[url]", "u_data[descr]", "u_data[tags]"});  // no u_data[name]
  Fill();
  EXPECT_EQ(dom.log, (Log{"value u_data[url]=http://blog.example/post"}));
  EXPECT_TRUE(notices.empty());
}

TEST_F(FillTest, NoServiceMatchesNothingHappens) {
  for (const char* a : {"", "about:blankP2", "https://memori.ru/link/", "http://example.org/"}) {
    address = a;
    dom.AddElements({"url", "title", "u_data[url]"});
    Fill();
    EXPECT_TRUE(dom.log.empty()) << a;
  }
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(command.Flags().vaauStepTwo || command.Flags().lopasStepTwo ||
               command.Flags().news2StepTwo);
}

TEST_F(FillTest, FieldsAreWrittenAsTyped) {
  OpenService("yandex");
  dom.AddElements({"url", "name", "descr", "tags"});
  fields[InputField::kUrl] = "";
  fields[InputField::kTitle] = "  padded  ";
  Fill();
  EXPECT_EQ(dom.log[0], "value url=");
  EXPECT_EQ(dom.log[1], "value name=  padded  ");
}

TEST_F(FillTest, VaauTakesTwoPressesAndItsNoticeComesEvenWhenTheFirstPageFails) {
  OpenService("vaau");
  // First press on a page without "storyUrl": nothing written, notice anyway.
  Fill();
  EXPECT_TRUE(dom.log.empty());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "В Шаге 2 нажмите еще раз \"заполнить поля\" и выберите категорию");
  EXPECT_TRUE(command.Flags().vaauStepTwo);

  // Second press: title and description, no tags; the flag goes back.
  dom.AddElements({"storyTitle", "storyDesc"});
  Fill();
  EXPECT_EQ(dom.log, (Log{"value storyTitle=Title", "value storyDesc=Description"}));
  EXPECT_FALSE(command.Flags().vaauStepTwo);

  // A complete first step: write, click at 0, notice, flag.
  dom = test::FakeDom();
  dom.AddElements({"storyUrl"});
  dom.submitCount = 1;
  Fill();
  EXPECT_EQ(dom.log, (Log{"value storyUrl=http://blog.example/post", "click 0"}));
  EXPECT_TRUE(command.Flags().vaauStepTwo);

  // A failed second step keeps the flag: the next press repeats it.
  dom = test::FakeDom();
  dom.AddElements({"storyTitle"});
  Fill();
  EXPECT_TRUE(command.Flags().vaauStepTwo);
}

TEST_F(FillTest, LopasFirstStepNeedsTheSecondSubmit) {
  OpenService("lopas");
  dom.AddElements({"story_url"});
  dom.submitCount = 1;
  Fill();
  EXPECT_EQ(dom.log, (Log{"value story_url=http://blog.example/post"}));
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(command.Flags().lopasStepTwo);

  dom.submitCount = 2;
  dom.log.clear();
  Fill();
  EXPECT_EQ(dom.log, (Log{"value story_url=http://blog.example/post", "click 1"}));
  EXPECT_EQ(notices, (Log{"Нажмите еще раз \"заполнить поля\""}));
  EXPECT_TRUE(command.Flags().lopasStepTwo);

  dom = test::FakeDom();
  dom.AddElements({"story_title", "story_desc", "story_tags"});
  Fill();
  EXPECT_EQ(dom.log, (Log{"value story_title=Title", "value story_desc=Description",
                          "value story_tags=tag one, tag two,three"}));
  EXPECT_FALSE(command.Flags().lopasStepTwo);
}

TEST_F(FillTest, News2SecondStepShowsTheTagsBlockAndStopsAtAMissingOne) {
  OpenService("news2");
  dom.AddElements({"link"});
  dom.submitCount = 1;
  Fill();
  EXPECT_EQ(notices, (Log{"Нажмите еще раз \"заполнить поля\" и выберите категорию"}));
  EXPECT_TRUE(command.Flags().news2StepTwo);

  dom = test::FakeDom();
  dom.AddElements({"title", "description", "tag_show_link", "f_tags"});  // no tag_show
  Fill();
  EXPECT_EQ(dom.log, (Log{"value title=Title", "value description=Description"}));
  EXPECT_TRUE(command.Flags().news2StepTwo);

  dom.AddElements({"tag_show"});
  dom.log.clear();
  Fill();
  EXPECT_EQ(dom.log,
            (Log{"value title=Title", "value description=Description", "display tag_show=block",
                 "display tag_show_link=none", "value f_tags=tag one, tag two,three"}));
  EXPECT_FALSE(command.Flags().news2StepTwo);
}

TEST_F(FillTest, FlagsSurviveOtherServicesAndNavigation) {
  OpenService("vaau");
  Fill();
  ASSERT_TRUE(command.Flags().vaauStepTwo);
  OpenService("memori");
  dom.AddElements({"u_data[url]"});
  Fill();
  OpenService("vaau");
  dom.AddElements({"storyTitle", "storyDesc"});
  Fill();
  EXPECT_EQ(dom.log.front(), "value storyTitle=Title");
}

TEST_F(FillTest, AddressIsReadAfreshForEveryService) {
  // While vaau's notice is open the browser reports the lopas page: the
  // services after vaau in the catalogue see the new address.
  OpenService("vaau");
  dom.AddElements({"story_url"});
  dom.submitCount = 2;
  onNotice = [&] { address = FindService("lopas")->AddPageAddress(); };
  Fill();
  EXPECT_EQ(notices.size(), 2u);
  EXPECT_TRUE(command.Flags().vaauStepTwo);
  EXPECT_TRUE(command.Flags().lopasStepTwo);
}

TEST_F(FillTest, APressDuringAFillDoesNotStartASecondFill) {
  OpenService("vaau");
  int nested = 0;
  onNotice = [&] {
    ++nested;
    Fill();  // the button pressed again while the first fill waits
  };
  Fill();
  EXPECT_EQ(nested, 1);
  EXPECT_FALSE(command.Running());
}

TEST_F(FillTest, APressReportsTheServicesWhoseFormItFilled) {
  using Filled = std::vector<std::size_t>;
  struct Press {
    const char* service;  // whose page is on show; nullptr: no service's page
    std::vector<const char*> elements;
    int submits;
    Filled expected;
  };
  const Press presses[] = {
      {"memori",
       {"u_data[url]", "u_data[name]", "u_data[descr]", "u_data[tags]"},
       0,
       {IndexOf("memori")}},
      // One field written is enough.
      {"memori", {"u_data[url]"}, 0, {IndexOf("memori")}},
      {"memori", {}, 0, {}},
      {"webmarks", {"url", "title", "tags"}, 0, {IndexOf("webmarks")}},
      {nullptr, {"url", "title"}, 0, {}},
      // A two-step service is filled by its second step only.
      {"vaau", {"storyUrl"}, 1, {}},
      {"vaau", {"storyTitle"}, 0, {IndexOf("vaau")}},
      {"lopas", {"story_url"}, 2, {}},
      {"lopas", {}, 0, {}},  // a second step that found no field
      {"lopas", {"story_title"}, 0, {IndexOf("lopas")}},
      {"news2", {"link"}, 1, {}},
      {"news2",
       {"title", "description", "tag_show", "tag_show_link", "f_tags"},
       0,
       {IndexOf("news2")}},
  };
  for (const auto& press : presses) {
    OpenService(press.service ? press.service : "memori");
    if (!press.service) address = "http://example.org/";
    for (const char* id : press.elements) dom.elements[id];
    dom.submitCount = press.submits;
    Fill();
    EXPECT_EQ(filled, press.expected)
        << (press.service ? press.service : "(none)") << " " << press.elements.size();
  }
}

TEST_F(FillTest, AStopRequestedDuringAFillEndsItBeforeItsNextStep) {
  struct Case {
    const char* what;
    bool stop;
    bool noticeFails;
    bool throws;
  } cases[] = {
      {"stop while the notice is open", true, false, false},
      {"stop, and the step in progress fails", true, true, false},
      {"no stop: a failing step is reported as before", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    command = FillCommand();
    notices.clear();
    // While vaau's notice is open the lopas page is reported, as in a
    // two-service fill; the window is closed meanwhile.
    OpenService("vaau");
    dom.AddElements({"story_url"});
    dom.submitCount = 2;
    onNotice = [&] {
      address = FindService("lopas")->AddPageAddress();
      if (c.stop) command.RequestStop();
      if (c.noticeFails) throw std::runtime_error("cut short");
    };
    if (c.throws) {
      EXPECT_THROW(Fill(), std::runtime_error);
    } else {
      EXPECT_NO_THROW(Fill());
      // Nothing after the notice: no flag, no later service.
      EXPECT_EQ(notices.size(), 1u);
      EXPECT_FALSE(command.Flags().vaauStepTwo);
      EXPECT_FALSE(command.Flags().lopasStepTwo);
    }
    EXPECT_FALSE(command.Running());
  }
  // A request while no fill runs does not reach the next fill.
  command = FillCommand();
  notices.clear();
  onNotice = nullptr;
  OpenService("vaau");
  command.RequestStop();
  Fill();
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_TRUE(command.Flags().vaauStepTwo);
}

TEST(TagRewriting, RewritesForTheServicesThatAskForIt) {
  struct Case {
    const char* tags;
    const char* moemesto;
    const char* words;
  };
  const Case cases[] = {
      {"tag one, tag two,three", "tag_one tag_two three", "tag one tag two three"},
      {"a,  b", "a _b", "a  b"},
      {"several words no commas", "several_words_no_commas", "several words no commas"},
      {"", "", ""},
      {",", " ", " "},
      {", ,", "  ", "  "},
      {"тег один, тег два", "тег_один тег_два", "тег один тег два"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RewriteTags(TagRule::kMoemesto, c.tags), c.moemesto) << c.tags;
    EXPECT_EQ(RewriteTags(TagRule::kWords, c.tags), c.words) << c.tags;
    EXPECT_EQ(RewriteTags(TagRule::kNone, c.tags), c.tags);
  }
}

}  // namespace
}  // namespace quillbay
