// The core of teaching a service: the prefix that recognises the taught
// page, the round of questions, and the page's answers as the program reads
// them.
#include "teaching/teaching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/field_picking.h"
#include "services/form_fill.h"
#include "services/post_round.h"
#include "services/service_lineup.h"

namespace quillbay {
namespace {

// The folder of the page, so that the editor's other pages (an entry's
// "/edit/12" after "/new") are recognised too.
TEST(RecognitionPrefixTest, KeepsSchemeHostAndThePathsFolder) {
  const struct {
    const char* address;
    const char* prefix;  // nullptr: none
  } cases[] = {
      {"https://forum.example/post/new?board=3&x=1#top", "https://forum.example/post/"},
      {"https://blog.example/wp-admin/post-new.php?_wpnonce=1f2e3d4c5b",
       "https://blog.example/wp-admin/"},
      {"https://forum.example/new", "https://forum.example/"},
      {"https://forum.example/edit/", "https://forum.example/edit/"},
      {"http://teach.test/names", "http://teach.test/"},
      {"https://site.example/a?next=/b/c", "https://site.example/"},
      {"https://site.example", "https://site.example/"},
      {"https://site.example?x=1", "https://site.example/"},
      {"HTTPS://Site.Example:8080/a/b/#f", "HTTPS://Site.Example:8080/a/b/"},
      {"https://", nullptr},
      {"https:///path", nullptr},
      {"res:///opt/quillbay/P1", nullptr},
      {"about:blank", nullptr},
      {"file:///home/user/page.html", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto prefix = RecognitionPrefix(c.address);
    if (c.prefix)
      EXPECT_EQ(prefix, std::optional<std::string>(c.prefix)) << c.address;
    else
      EXPECT_FALSE(prefix) << c.address << " -> " << *prefix;
  }
}

TEST(RecognitionPrefixTest, HostIsTheNameToBeginWith) {
  EXPECT_EQ(HostOf("https://forum.example/post/new?board=3"), "forum.example");
  EXPECT_EQ(HostOf("http://user:secret@teach.test:8080/x"), "teach.test");
  EXPECT_EQ(HostOf("http://[::1]:8080/x"), "[::1]");
  EXPECT_EQ(HostOf("mailto:a@b.example"), "");
}

TEST(RecognitionPrefixTest, ATypedAddressIsAWebAddressOrNothing) {
  const struct {
    const char* typed;
    const char* address;  // nullptr: refused
  } cases[] = {
      {"forum.example/post/new", "https://forum.example/post/new"},
      {"  http://teach.test/ids\n", "http://teach.test/ids"},
      {"HTTPS://Forum.Example", "HTTPS://Forum.Example"},
      {"localhost:8080/new", "https://localhost:8080/new"},
      {"javascript:alert(1)", nullptr},
      {"mailto:someone@example.org", nullptr},
      {"file:///etc/passwd", nullptr},
      {"ftp://files.example/", nullptr},
      {"res:///opt/quillbay/P1", nullptr},
      {"https://a.example/x y", nullptr},
      {"https://a.example/\x01", nullptr},
      {"", nullptr},
      {"   ", nullptr},
  };
  for (const auto& c : cases) {
    const auto address = TeachingAddress(c.typed);
    if (c.address)
      EXPECT_EQ(address, std::optional<std::string>(c.address)) << c.typed;
    else
      EXPECT_FALSE(address) << c.typed << " -> " << *address;
  }
}

PickedField Field(std::string selector) {
  return {std::move(selector), SelectorKind::kId, "input"};
}

TEST(TeachingRoundTest, AsksEachTextInTurnAndMakesTheFormService) {
  TeachingRound round("https://forum.example/new?board={3}#f");
  ASSERT_EQ(round.Step(), std::optional<std::size_t>(0));
  EXPECT_FALSE(round.AnyPicked());
  EXPECT_TRUE(round.Pick(Field("#link")));
  EXPECT_EQ(round.Step(), std::optional<std::size_t>(1));
  // A field taken already stays with its text; the question stays.
  InputField takenBy = InputField::kTags;
  EXPECT_FALSE(round.Pick(Field("#link"), &takenBy));
  EXPECT_EQ(takenBy, InputField::kUrl);
  EXPECT_EQ(round.Step(), std::optional<std::size_t>(1));
  round.Skip();
  EXPECT_TRUE(round.Pick(Field("textarea")));
  EXPECT_TRUE(round.Pick(Field("input[name=\"tags\"]")));
  EXPECT_FALSE(round.Step());
  EXPECT_FALSE(round.Pick(Field("#late")));
  EXPECT_TRUE(round.AnyPicked());
  EXPECT_FALSE(round.Picked(InputField::kTitle));

  const CatalogueService service = round.Service("forum-example", "Форум", TagStyle::kHashtags);
  EXPECT_FALSE(service.IsShare());
  // The page's braces are no placeholders of the catalogue's.
  EXPECT_EQ(service.addPage, "https://forum.example/new?board=%7B3%7D");
  EXPECT_EQ(service.recognise, "https://forum.example/");
  EXPECT_EQ(service.selectors.url, "#link");
  EXPECT_EQ(service.selectors.title, "");
  EXPECT_EQ(service.selectors.description, "textarea");
  EXPECT_EQ(service.selectors.tags, "input[name=\"tags\"]");
  EXPECT_EQ(service.tagStyle, TagStyle::kHashtags);
  EXPECT_TRUE(IsFormPage(service, "https://forum.example/new?board=7"));
  EXPECT_TRUE(IsFormPage(service, "https://forum.example/edit/12"));
  EXPECT_FALSE(IsFormPage(service, "https://other.example/new"));
}

TEST(QueryParametersTest, ParametersThatLookLikeTokensAreMarked) {
  const struct {
    const char* row;
    const char* name;
    const char* value;
    bool token;
  } cases[] = {
      {"wordpress nonce", "_wpnonce", "1f2e3d4c5b", true},
      {"csrf token", "csrf_token", "abc", true},
      {"plain token", "token", "x", true},
      {"session id", "sid", "42", true},
      {"php session", "PHPSESSID", "q", true},
      {"jsession", "jsessionid", "q", true},
      {"xsrf", "XSRF-TOKEN", "q", true},
      {"signature", "signature", "q", true},
      {"oauth state", "state", "q", true},
      {"auth", "auth", "q", true},
      {"api key", "api_key", "q", true},
      {"long hex value", "v", "0123456789abcdef0123", true},
      {"uuid value", "draft", "123e4567-e89b-12d3-a456-426614174000", true},
      {"base64 value", "p", "dGhpcyBpcyBhIHNlY3JldCB2YWx1ZQ2", true},
      {"board number", "board", "3", false},
      {"post type", "post_type", "page", false},
      {"author", "author", "12", false},
      {"long words", "category", "announcements_and_news_of_the_week", false},
      {"short hex", "colour", "ff8800", false},
      {"no value", "new", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksLikeToken(c.name, c.value), c.token) << c.row;
}

TEST(QueryParametersTest, TheAddPageKeepsOnlyTheParametersTicked) {
  const struct {
    const char* row;
    const char* address;
    std::vector<std::string> parameters;
    std::vector<bool> kept;
    const char* addPage;
  } cases[] = {
      {"no query", "https://a.example/new#top", {}, {}, "https://a.example/new"},
      {"all kept",
       "https://a.example/new?x=1&y=2",
       {"x=1", "y=2"},
       {true, true},
       "https://a.example/new?x=1&y=2"},
      {"first dropped",
       "https://a.example/new?x=1&y=2",
       {"x=1", "y=2"},
       {false, true},
       "https://a.example/new?y=2"},
      {"none kept",
       "https://a.example/new?x=1&y=2#f",
       {"x=1", "y=2"},
       {false, false},
       "https://a.example/new"},
      {"empty pieces",
       "https://a.example/new?&x=1&&y",
       {"x=1", "y"},
       {true, true},
       "https://a.example/new?x=1&y"},
      {"question mark in fragment", "https://a.example/new#a?b=1", {}, {}, "https://a.example/new"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    for (const QueryParameter& parameter : QueryParameters(c.address))
      texts.push_back(parameter.text);
    EXPECT_EQ(texts, c.parameters) << c.row;
    EXPECT_EQ(AddressKeeping(c.address, c.kept), c.addPage) << c.row;
  }
}

// A page opened with a one-time value: the service is saved without it
// unless the blogger ticks it, and the page's other parameters stay.
TEST(TeachingRoundTest, TokensOfThePagesAddressAreNotSavedUnlessKept) {
  TeachingRound round(
      "https://blog.example/wp-admin/post-new.php?post_type=page&_wpnonce=1f2e3d4c5b#wpbody");
  ASSERT_EQ(round.Parameters().size(), 2u);
  EXPECT_EQ(round.Parameters()[0].text, "post_type=page");
  EXPECT_FALSE(round.Parameters()[0].token);
  EXPECT_TRUE(round.ParameterKept(0));
  EXPECT_EQ(round.Parameters()[1].text, "_wpnonce=1f2e3d4c5b");
  EXPECT_TRUE(round.Parameters()[1].token);
  EXPECT_FALSE(round.ParameterKept(1));
  ASSERT_TRUE(round.Pick(Field("#title")));
  EXPECT_EQ(round.Service("blog", "Блог", TagStyle::kAsTyped).addPage,
            "https://blog.example/wp-admin/post-new.php?post_type=page");
  EXPECT_EQ(round.Service("blog", "Блог", TagStyle::kAsTyped).recognise,
            "https://blog.example/wp-admin/");
  round.KeepParameter(1, true);
  round.KeepParameter(0, false);
  EXPECT_EQ(round.Service("blog", "Блог", TagStyle::kAsTyped).addPage,
            "https://blog.example/wp-admin/post-new.php?_wpnonce=1f2e3d4c5b");
}

TEST(TeachingRoundTest, EveryQuestionNamesItsStepAndText) {
  for (std::size_t step = 0; step < kTaughtTexts.size(); ++step) {
    const std::string question = TeachingQuestion(step);
    EXPECT_EQ(question.rfind("Шаг " + std::to_string(step + 1) + " из 4", 0), 0u) << question;
    EXPECT_NE(question.find(InputFieldName(kTaughtTexts[step])), std::string::npos) << question;
  }
}

TEST(PickAnswerTest, ReadsWhatThePageAnswers) {
  using K = PickAnswer::Kind;
  const struct {
    const char* text;
    K kind;
    const char* selector;
    SelectorKind by;
  } cases[] = {
      {R"({"picked":{"selector":"#a","kind":"id","element":"input"}})", K::kPicked, "#a",
       SelectorKind::kId},
      {R"({"picked":{"selector":"input[name=\"q\"]","kind":"name","element":"input"}})", K::kPicked,
       "input[name=\"q\"]", SelectorKind::kName},
      {R"({"picked":{"selector":"form > textarea","kind":"path","element":"textarea"}})",
       K::kPicked, "form > textarea", SelectorKind::kPath},
      {R"({"skipped":true})", K::kSkipped, "", SelectorKind::kPath},
      {R"({"ended":true})", K::kEnded, "", SelectorKind::kPath},
      {R"({"replaced":true})", K::kReplaced, "", SelectorKind::kPath},
      // Not answers to use.
      {R"({"picked":{"selector":"","kind":"id"}})", K::kBroken, "", SelectorKind::kPath},
      {R"({"picked":{"selector":"#a","kind":"xpath"}})", K::kBroken, "#a", SelectorKind::kPath},
      {R"({"picked":"#a"})", K::kBroken, "", SelectorKind::kPath},
      {R"({"picked":{"selector":5,"kind":"id"}})", K::kBroken, "", SelectorKind::kPath},
      {R"({"skipped":"yes"})", K::kBroken, "", SelectorKind::kPath},
      {"[object Object]", K::kBroken, "", SelectorKind::kPath},
      {"", K::kBroken, "", SelectorKind::kPath},
  };
  for (const auto& c : cases) {
    const PickAnswer answer = ReadPickAnswer(c.text);
    EXPECT_EQ(answer.kind, c.kind) << c.text;
    if (c.kind == K::kPicked) {
      EXPECT_EQ(answer.field.selector, c.selector) << c.text;
      EXPECT_EQ(answer.field.kind, c.by) << c.text;
    }
  }
}

TEST(PickAnswerTest, ACheckAnswerHasOneCountPerSelector) {
  EXPECT_EQ(ReadCheckAnswer(R"({"matches":[1,0,-1,2]})", 4), (std::vector<int>{1, 0, -1, 2}));
  EXPECT_FALSE(ReadCheckAnswer(R"({"matches":[1,1]})", 3));
  EXPECT_FALSE(ReadCheckAnswer(R"({"matches":[1,"1"]})", 2));
  EXPECT_FALSE(ReadCheckAnswer(R"({"counts":[1]})", 1));
  EXPECT_FALSE(ReadCheckAnswer("{}", 0));
  // The selectors travel as JSON text, whatever they hold.
  const std::string request = CheckRequest({"input[name=\"a\\\"b\"]", "</script>"});
  EXPECT_EQ(request, R"({"action":"check","selectors":["input[name=\"a\\\"b\"]","</script>"]})");
}

// A question names the field picked last, if any, as data: the page keeps
// nothing between questions.
TEST(PickAnswerTest, AQuestionNamesTheFieldPickedLast) {
  EXPECT_EQ(AskRequest(""), R"({"action":"ask"})");
  EXPECT_EQ(AskRequest("input[name=\"a\\\"b\"]"),
            R"({"action":"ask","after":"input[name=\"a\\\"b\"]"})");
}

// A taught service joins the column at its end; the entries of the services
// before it stay valid, and the round keeps its marks.
TEST(TaughtServiceInColumnTest, JoinsTheLineupAndTheRoundAtTheEnd) {
  CatalogueService first;
  first.id = "first";
  first.name = "First";
  ServiceLineup lineup({first});
  const LineupEntry* before = lineup.Find("first");
  const CatalogueService* taughtFirst = before->fromCatalogue;
  std::vector<RoundService> services;
  for (const LineupEntry& entry : lineup.All()) services.push_back({entry.id, nullptr});
  PostRound round;
  round.SetServices(services);
  round.Mark(*round.IndexOf("first"));
  for (int i = 0; i < 100; ++i) {
    CatalogueService taught;
    taught.id = "taught-" + std::to_string(i);
    taught.name = "Taught";
    const LineupEntry& entry = lineup.Add(taught);
    EXPECT_EQ(entry.fromCatalogue->id, taught.id);
    round.AddService({entry.id, nullptr});
  }
  EXPECT_EQ(lineup.Find("first")->fromCatalogue, taughtFirst);
  EXPECT_EQ(taughtFirst->id, "first");
  EXPECT_EQ(lineup.All().back().id, "taught-99");
  EXPECT_EQ(lineup.All().size(), kServiceCount + 101);
  EXPECT_EQ(round.MarkedIds(), std::vector<std::string>{"first"});
  EXPECT_EQ(round.IndexOf("taught-99"), std::optional<std::size_t>(kServiceCount + 100));
}

}  // namespace
}  // namespace quillbay
