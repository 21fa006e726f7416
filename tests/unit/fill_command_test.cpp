#include "services/fill_command.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "services/bookmark_services.h"
#include "services/tag_rewriting.h"
#include "support/fake_dom.h"
#include "support/service_fields.h"

namespace quillbay {
namespace {

using Log = std::vector<std::string>;

// A fill on a fake page, with the four fields and the address given.
class FillTest : public ::testing::Test {
 protected:
  FillEnvironment Env() {
    return {dom,
            [&] { return address; },
            [&](InputField f) { return fields[f]; },
            [&](const std::string& m) {
              notices.push_back(m);
              // A modal notice inside the page's answer would run a loop
              // within the engine's callback.
              EXPECT_FALSE(dom.Answering()) << m;
              if (onNotice) onNotice();
            },
            {},
            [&](std::function<void()> task) { loop.push_back(std::move(task)); }};
  }

  // Plays the event loop: the page's answers, and what the command left
  // for after them.
  void Settle() {
    while (dom.AnswerDue() || !loop.empty()) {
      dom.Settle();
      if (loop.empty()) continue;
      const std::function<void()> task = std::move(loop.front());
      loop.pop_front();
      task();
    }
  }

  // One press of the button, and the page's answers; true when a fill
  // started.
  bool Fill() {
    ended = false;
    filled.clear();
    const bool started = command.Start(Env(), [&](const std::vector<std::size_t>& services) {
      filled = services;
      ended = true;
    });
    Settle();
    if (started) {
      EXPECT_TRUE(ended) << "the fill did not end with its answers";
    }
    return started;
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
  std::deque<std::function<void()>> loop;
  FillCommand command;
  std::vector<std::size_t> filled;
  bool ended = false;
};

std::size_t IndexOf(const char* id) { return FindService(id) - BookmarkServices().data(); }

TEST_F(FillTest, SingleStepServicesWriteTheirFieldsInOrder) {
  // The tags each service receives for "tag one, tag two,three".
  const std::map<std::string, std::string> rewritten = {{"moemesto", "tag_one tag_two three"},
                                                        {"myscoop", "tag one tag two three"},
                                                        {"misterwong", "tag one tag two three"}};
  int services = 0;
  for (const auto& page : test::ServiceFieldTable()) {
    if (page.page != 1 || FindRecipe(page.service)->flag != StepFlag::kNone) continue;
    ++services;
    SCOPED_TRACE(page.service);
    OpenService(page.service.c_str());
    for (const std::string& id : page.ids)
      if (!id.empty()) dom.elements[id];
    dom.AddElements({"other_field"});
    Fill();
    const auto tags = rewritten.find(page.service);
    const std::string texts[] = {"http://blog.example/post", "Title", "Description",
                                 tags != rewritten.end() ? tags->second : "tag one, tag two,three"};
    Log expected;
    for (std::size_t i = 0; i < 4; ++i)
      if (!page.ids[i].empty()) expected.push_back("value " + page.ids[i] + "=" + texts[i]);
    EXPECT_EQ(dom.log, expected);
    EXPECT_EQ(dom.elements["other_field"].value, "");
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(filled, std::vector<std::size_t>{IndexOf(page.service.c_str())});
    // Repeating writes the current texts again.
    fields[InputField::kTitle] = "Second title";
    Fill();
    EXPECT_EQ(dom.elements[page.ids[1]].value, "Second title");
    fields[InputField::kTitle] = "Title";
  }
  EXPECT_EQ(services, 10);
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
  EXPECT_FALSE(command.Flags().vaauAtSecondStep || command.Flags().lopasAtSecondStep ||
               command.Flags().news2AtSecondStep);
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
  EXPECT_TRUE(command.Flags().vaauAtSecondStep);

  // Second press: title and description, no tags; the flag goes back.
  dom.AddElements({"storyTitle", "storyDesc"});
  Fill();
  EXPECT_EQ(dom.log, (Log{"value storyTitle=Title", "value storyDesc=Description"}));
  EXPECT_FALSE(command.Flags().vaauAtSecondStep);

  // A complete first step: write, click at 0, notice, flag.
  dom = test::FakeDom();
  dom.AddElements({"storyUrl"});
  dom.submitCount = 1;
  Fill();
  EXPECT_EQ(dom.log, (Log{"value storyUrl=http://blog.example/post", "click 0"}));
  EXPECT_TRUE(command.Flags().vaauAtSecondStep);

  // A failed second step keeps the flag: the next press repeats it.
  dom = test::FakeDom();
  dom.AddElements({"storyTitle"});
  Fill();
  EXPECT_TRUE(command.Flags().vaauAtSecondStep);
}

TEST_F(FillTest, LopasFirstStepNeedsTheSecondSubmit) {
  OpenService("lopas");
  dom.AddElements({"story_url"});
  dom.submitCount = 1;
  Fill();
  EXPECT_EQ(dom.log, (Log{"value story_url=http://blog.example/post"}));
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(command.Flags().lopasAtSecondStep);

  dom.submitCount = 2;
  dom.log.clear();
  Fill();
  EXPECT_EQ(dom.log, (Log{"value story_url=http://blog.example/post", "click 1"}));
  EXPECT_EQ(notices, (Log{"Нажмите еще раз \"заполнить поля\""}));
  EXPECT_TRUE(command.Flags().lopasAtSecondStep);

  dom = test::FakeDom();
  dom.AddElements({"story_title", "story_desc", "story_tags"});
  Fill();
  EXPECT_EQ(dom.log, (Log{"value story_title=Title", "value story_desc=Description",
                          "value story_tags=tag one, tag two,three"}));
  EXPECT_FALSE(command.Flags().lopasAtSecondStep);
}

TEST_F(FillTest, News2SecondStepShowsTheTagsBlockAndStopsAtAMissingOne) {
  OpenService("news2");
  dom.AddElements({"link"});
  dom.submitCount = 1;
  Fill();
  EXPECT_EQ(notices, (Log{"Нажмите еще раз \"заполнить поля\" и выберите категорию"}));
  EXPECT_TRUE(command.Flags().news2AtSecondStep);

  dom = test::FakeDom();
  dom.AddElements({"title", "description", "tag_show_link", "f_tags"});  // no tag_show
  Fill();
  EXPECT_EQ(dom.log, (Log{"value title=Title", "value description=Description"}));
  EXPECT_TRUE(command.Flags().news2AtSecondStep);

  dom.AddElements({"tag_show"});
  dom.log.clear();
  Fill();
  EXPECT_EQ(dom.log,
            (Log{"value title=Title", "value description=Description", "display tag_show=block",
                 "display tag_show_link=none", "value f_tags=tag one, tag two,three"}));
  EXPECT_FALSE(command.Flags().news2AtSecondStep);
}

TEST_F(FillTest, FlagsSurviveOtherServicesAndNavigation) {
  OpenService("vaau");
  Fill();
  ASSERT_TRUE(command.Flags().vaauAtSecondStep);
  OpenService("memori");
  dom.AddElements({"u_data[url]"});
  Fill();
  OpenService("vaau");
  dom.AddElements({"storyTitle", "storyDesc"});
  Fill();
  EXPECT_EQ(dom.log.front(), "value storyTitle=Title");
}

TEST_F(FillTest, AddressIsReadAfreshForEveryServiceWhileThePageStays) {
  // While vaau's notice is open the address turns into the lopas page's: the
  // services after vaau see it, as long as the page on show is the same one.
  // A new page meanwhile ends the fill: nothing more goes to it.
  struct Case {
    const char* what;
    bool newPage;
    std::size_t notices;
    bool lopasAtSecondStep;
  } cases[] = {
      {"the same page", false, 2, true},
      {"a new page", true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    command.RestartAllSteps();
    notices.clear();
    OpenService("vaau");
    dom.AddElements({"story_url"});
    dom.submitCount = 2;
    onNotice = [&] {
      address = FindService("lopas")->AddPageAddress();
      if (c.newPage) dom.NewPage();
    };
    Fill();
    EXPECT_EQ(notices.size(), c.notices);
    EXPECT_TRUE(command.Flags().vaauAtSecondStep);
    EXPECT_EQ(command.Flags().lopasAtSecondStep, c.lopasAtSecondStep);
    EXPECT_EQ(dom.stepsSent, c.newPage ? 1 : 2);
  }
}

TEST_F(FillTest, APressDuringAFillDoesNotStartASecondFill) {
  OpenService("vaau");
  std::vector<bool> nestedStarted;
  onNotice = [&] {
    // The button pressed again while the first fill is under way.
    nestedStarted.push_back(command.Start(Env(), [](const auto&) {}));
  };
  ASSERT_TRUE(Fill());
  EXPECT_EQ(nestedStarted, std::vector<bool>{false});
  EXPECT_FALSE(command.Running());
  // Once it has ended the next press starts.
  EXPECT_TRUE(Fill());
}

TEST_F(FillTest, AFillSendsOneCallPerStepAndWaitsForNothing) {
  OpenService("memori");
  dom.AddElements({"u_data[url]", "u_data[name]", "u_data[descr]", "u_data[tags]"});
  bool endedNow = false;
  ASSERT_TRUE(command.Start(Env(), [&](const auto&) { endedNow = true; }));
  // Start returned with the step sent and its answer not yet in.
  EXPECT_EQ(dom.stepsSent, 1);
  EXPECT_TRUE(command.Running());
  EXPECT_FALSE(endedNow);
  EXPECT_EQ(dom.log.size(), 4u);
  dom.Settle();
  EXPECT_TRUE(endedNow);
  EXPECT_FALSE(command.Running());
}

TEST_F(FillTest, AnAnswerFromAPageThatHasGoneIsDroppedAndNothingMoreIsSent) {
  struct Case {
    const char* service;
    std::vector<const char*> elements;
    int submits;
  } cases[] = {
      {"memori", {"u_data[url]", "u_data[name]", "u_data[descr]", "u_data[tags]"}, 0},
      {"vaau", {"storyUrl"}, 1},
      {"lopas", {"story_url"}, 2},
      {"news2", {"link"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    command.RestartAllSteps();
    notices.clear();
    OpenService(c.service);
    for (const char* id : c.elements) dom.elements[id];
    dom.submitCount = c.submits;
    std::optional<std::vector<std::size_t>> result;
    ASSERT_TRUE(command.Start(Env(), [&](const auto& services) { result = services; }));
    // A logo button pressed before the page answered.
    dom.Navigate(FindService("yandex")->AddPageAddress());
    address = FindService("yandex")->AddPageAddress();
    dom.Settle();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->empty());
    EXPECT_EQ(dom.stepsSent, 1);
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(command.Flags().vaauAtSecondStep || command.Flags().lopasAtSecondStep ||
                 command.Flags().news2AtSecondStep);
  }
}

TEST_F(FillTest, StepsRestartWithTheirServiceOrWithANewRound) {
  struct Case {
    const char* what;
    std::function<void(FillCommand&)> restart;
    bool vaau, lopas;  // still between their steps afterwards
  };
  const Case cases[] = {
      {"vaau's page opened afresh", [](FillCommand& c) { c.RestartSteps(IndexOf("vaau")); }, false,
       true},
      {"another service's page", [](FillCommand& c) { c.RestartSteps(IndexOf("memori")); }, true,
       true},
      {"a new round", [](FillCommand& c) { c.RestartAllSteps(); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    command.RestartAllSteps();
    for (const char* id : {"vaau", "lopas"}) {
      OpenService(id);
      dom.AddElements({"story_url"});
      dom.submitCount = 2;
      Fill();
      EXPECT_TRUE(command.BetweenSteps(IndexOf(id))) << id;
    }
    EXPECT_FALSE(command.BetweenSteps(IndexOf("memori")));
    c.restart(command);
    EXPECT_EQ(command.BetweenSteps(IndexOf("vaau")), c.vaau);
    EXPECT_EQ(command.BetweenSteps(IndexOf("lopas")), c.lopas);
    // A restarted service's next press is its first step again.
    OpenService("vaau");
    dom.AddElements({"storyUrl", "storyTitle", "storyDesc"});
    dom.submitCount = 1;
    Fill();
    EXPECT_EQ(dom.log.front(),
              c.vaau ? "value storyTitle=Title" : "value storyUrl=http://blog.example/post");
  }
}

TEST(FillRecipesShape, EveryStepSendsItsPageActionsFirstInsideItsGuardedBlock) {
  // One call per step relies on this: the page's part of a step comes
  // first, and the notices and flags follow its answer.
  for (const FillRecipe& recipe : FillRecipes()) {
    for (const FillStep* step : {&recipe.first, &recipe.second}) {
      if (step == &recipe.second && recipe.flag == StepFlag::kNone) continue;
      bool windowSide = false;
      for (std::size_t i = 0; i < step->actions.size(); ++i) {
        const auto kind = step->actions[i].kind;
        const bool page = kind == PageAction::Kind::kWrite ||
                          kind == PageAction::Kind::kSubmitClick ||
                          kind == PageAction::Kind::kDisplay;
        if (!page) windowSide = true;
        EXPECT_FALSE(page && windowSide) << recipe.id << " action " << i;
        EXPECT_TRUE(!page || i < step->guarded) << recipe.id << " action " << i;
      }
    }
  }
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
      // A field missing: not filled.
      {"memori", {"u_data[url]", "u_data[name]", "u_data[tags]"}, 0, {}},
      {"memori", {}, 0, {}},
      {"webmarks", {"url", "title", "tags"}, 0, {IndexOf("webmarks")}},
      {nullptr, {"url", "title"}, 0, {}},
      // A two-step service is filled by its second step only.
      {"vaau", {"storyUrl"}, 1, {}},
      {"vaau", {"storyTitle"}, 0, {}},  // only one of its two fields
      {"vaau", {"storyTitle", "storyDesc"}, 0, {IndexOf("vaau")}},
      {"lopas", {"story_url"}, 2, {}},
      {"lopas", {}, 0, {}},  // a second step that found no field
      {"lopas", {"story_title", "story_desc", "story_tags"}, 0, {IndexOf("lopas")}},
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

TEST_F(FillTest, ACommandGoneWhileItsNoticeIsOpenDoesNothingMore) {
  // The window closed while the notice was open: its command goes, and
  // neither the flag change nor a later service follows.
  auto owned = std::make_unique<FillCommand>();
  OpenService("vaau");
  dom.AddElements({"storyUrl"});
  dom.submitCount = 1;
  bool finished = false;
  onNotice = [&] { owned.reset(); };
  ASSERT_TRUE(owned->Start(Env(), [&](const auto&) { finished = true; }));
  Settle();
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_FALSE(finished);
  EXPECT_EQ(dom.stepsSent, 1);

  // Gone after the answer, before its notice came: no notice either.
  owned = std::make_unique<FillCommand>();
  ASSERT_TRUE(owned->Start(Env(), [&](const auto&) { finished = true; }));
  dom.Settle();
  ASSERT_EQ(loop.size(), 1u);
  owned.reset();
  Settle();
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_FALSE(finished);

  // Gone before the page answered: the answer finds nobody.
  owned = std::make_unique<FillCommand>();
  onNotice = nullptr;
  ASSERT_TRUE(owned->Start(Env(), [&](const auto&) { finished = true; }));
  owned.reset();
  Settle();
  EXPECT_FALSE(finished);
  EXPECT_EQ(notices.size(), 1u);
}

// The notice of a two-step service is a modal box: it comes from the event
// loop once the page's answer has been handled, never from within it, and
// what follows it (the flag, the rest of the fill) waits until it is closed.
// The page's part (the write, the Submit click) came before it, as always.
TEST_F(FillTest, ANoticeComesAfterTheAnswerAndWhatFollowsItWaitsUntilItIsClosed) {
  for (const char* service : {"vaau", "lopas", "news2"}) {
    SCOPED_TRACE(service);
    command.RestartAllSteps();
    notices.clear();
    OpenService(service);
    dom.AddElements({"storyUrl", "story_url", "link"});
    dom.submitCount = 2;
    const auto between = [&] { return command.BetweenSteps(IndexOf(service)); };
    Log order;
    onNotice = [&] { order.push_back(between() ? "notice, flag set" : "notice, flag not set"); };
    bool finished = false;
    ASSERT_TRUE(command.Start(Env(), [&](const auto&) { finished = true; }));
    dom.Settle();
    // The answer is in and handled: the click is done, the notice waits.
    ASSERT_EQ(dom.log.size(), 2u);
    EXPECT_EQ(dom.log[1].rfind("click ", 0), 0u) << dom.log[1];
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(between());
    EXPECT_TRUE(command.Running());
    ASSERT_EQ(loop.size(), 1u);
    Settle();
    EXPECT_EQ(order, Log{"notice, flag not set"});
    EXPECT_TRUE(between());
    EXPECT_TRUE(finished);
  }
  onNotice = nullptr;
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
