/*
 * Checks how texts read from a page or a feed reach the post's fields without overwriting what the
 * user typed. Planning compares the fields as they were when the page was asked for with the
 * fields now, and the resulting taking can later be undone field by field. A feed post, in
 * contrast, supplies all four texts at once.
 */
#include "reading/page_fill.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

PostPage Page() {
  PostPage page;
  page.title = "Заголовок";
  page.description = "Описание";
  page.tags = {"а", "б"};
  return page;
}

// A dash marks a field that was not taken, which keeps it apart from one taken with an empty text.
std::string Taken(const PageTaking& t) {
  return (t.title ? *t.title : "-") + "|" + (t.description ? *t.description : "-") + "|" +
         (t.tags ? *t.tags : "-");
}

TEST(PageTaking, OnlyFieldsEmptyWhenAskedAndStillEmptyAreFilled) {
  const std::string url = "https://blog.example/p";
  struct Case {
    PostTexts whenAsked, now;
    const char* taken;
    const char* names;
  } const cases[] = {
      {{url, "", "", ""},
       {url, "", "", ""},
       "Заголовок|Описание|а, б",
       "заголовок, описание и теги"},
      {{url, "Мой", "", ""}, {url, "Мой", "", ""}, "-|Описание|а, б", "описание и теги"},
      // Typed into while the page was on its way.
      {{url, "", "", ""}, {url, "Т", "", "x"}, "-|Описание|-", "описание"},
      {{url, "", "", ""}, {url + "2", "", "", ""}, "-|-|-", ""},
      {{url, "a", "b", "c"}, {url, "a", "b", "c"}, "-|-|-", ""},
  };
  for (const Case& c : cases) {
    // A changed address means the answer belongs to another post, so nothing is taken even though
    // the fields are empty.
    const PageTaking taking = PlanPageTaking(c.whenAsked, c.now, Page());
    EXPECT_EQ(Taken(taking), c.taken) << c.now.title << c.now.tags << c.now.url;
    EXPECT_EQ(taking.Names(), c.names);
    EXPECT_EQ(taking.Any(), *c.names != '\0');
  }
}

TEST(PageTaking, GivingBackEmptiesOnlyWhatStillHoldsTheTakenText) {
  PageTaking taken;
  taken.title = "Заголовок";
  taken.tags = "а, б";
  const PostTexts back =
      TextsGivenBack({"https://a.example/", "Заголовок", "своё", "а, б, в"}, taken);
  EXPECT_EQ(back.url, "https://a.example/");
  EXPECT_EQ(back.title, "");
  EXPECT_EQ(back.description, "своё");
  EXPECT_EQ(back.tags, "а, б, в") << "edited since";
}

TEST(FeedPostTexts, AllFourFieldsAndTheListLine) {
  FeedPost post{"Байкал", "https://lj.example/1.html", "Лёд", {"зима", "лёд"}, 1033563600};
  const PostTexts texts = TextsOfFeedPost(post);
  EXPECT_EQ(texts.url, "https://lj.example/1.html");
  EXPECT_EQ(texts.title, "Байкал");
  EXPECT_EQ(texts.description, "Лёд");
  EXPECT_EQ(texts.tags, "зима, лёд");
  // 1033563600 is 13:00 UTC on 2 October 2002. Without a title and a date, the line falls back to
  // the description.
  EXPECT_EQ(FeedPostLine(post), "2002-10-02 13:00 — Байкал");
  post.title.clear();
  post.published.reset();
  EXPECT_EQ(FeedPostLine(post), "Лёд");
}

}  // namespace
}  // namespace quillbay
