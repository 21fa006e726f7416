// The address of a share page: placeholders, percent-encoding, tags and
// hashtags, the text limit and the instance host.
#include "services/share_address.h"

#include <gtest/gtest.h>

#include <optional>

#include "services/share_texts.h"

namespace quillbay {
namespace {

constexpr const char* kAll =
    "http://share.test/s?u={url}&t={title}&d={description}&g={tags}&h={hashtags}&n={hashtagnames}";

CatalogueService Share(std::string address, std::string text = {}, std::size_t limit = 0,
                       std::string counted = "{text}", std::size_t addressLength = 0,
                       bool html = false) {
  CatalogueService service;
  service.id = "test";
  service.name = "test";
  service.address = std::move(address);
  service.text = std::move(text);
  service.limit = limit;
  service.counted = std::move(counted);
  service.addressLength = addressLength;
  service.htmlText = html;
  return service;
}

TEST(ShareAddress, ExpandsTemplatesIntoQueryValues) {
  struct Case {
    const char* what;
    CatalogueService service;
    PostTexts texts;
    const char* instance;
    std::optional<std::string> address;  // nullopt: refused
  };
  const Case cases[] = {
      {"Cyrillic as UTF-8",
       Share("http://share.test/?t={title}"),
       {"", "Привет", "", ""},
       "",
       "http://share.test/?t=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
      {"the characters that would split or end a parameter",
       Share("http://share.test/?t={title}&x=1"),
       {"", "a&b#c+d=e?f%g h/i", "", ""},
       "",
       "http://share.test/?t=a%26b%23c%2Bd%3De%3Ff%25g%20h%2Fi&x=1"},
      {"quotes and line breaks",
       Share("http://share.test/?d={description}"),
       {"", "", "say \"hi\" 'x'\r\nnext\nline", ""},
       "",
       "http://share.test/?d=say%20%22hi%22%20%27x%27%0D%0Anext%0Aline"},
      {"an address as a value",
       Share("http://share.test/?u={url}"),
       {"http://blog.example/a?b=1&c=2#top", "", "", ""},
       "",
       "http://share.test/?u=http%3A%2F%2Fblog.example%2Fa%3Fb%3D1%26c%3D2%23top"},
      {"empty fields", Share(kAll), {"", "", "", ""}, "", "http://share.test/s?u=&t=&d=&g=&h=&n="},
      {"tags as typed, as hashtags and as hashtag names",
       Share("http://share.test/?g={tags}&h={hashtags}&n={hashtagnames}"),
       {"", "", "", "tag one, tag two,three"},
       "",
       "http://share.test/?g=tag%20one%2C%20tag%20two%2C%20three"
       "&h=%23tagone%20%23tagtwo%20%23three&n=tagone%2Ctagtwo%2Cthree"},
      {"a placeholder typed into a text stays text",
       Share("http://share.test/?t={title}&u={url}"),
       {"x", "{url}", "", ""},
       "",
       "http://share.test/?t=%7Burl%7D&u=x"},
      {"the instance as the host",
       Share("https://{instance}/share?text={text}", "{title} {url}"),
       {"http://b.example/", "Пост", "", ""},
       "mastodon.social",
       "https://mastodon.social/share?text=%D0%9F%D0%BE%D1%81%D1%82%20http%3A%2F%2Fb.example%2F"},
      {"an instance with a port",
       Share("https://{instance}/share?text={title}"),
       {"", "t", "", ""},
       "social.example:8443",
       "https://social.example:8443/share?text=t"},
      {"an instance with a path is refused",
       Share("https://{instance}/share?text={title}"),
       {"", "t", "", ""},
       "evil.example/x?a=",
       std::nullopt},
      {"an instance with a user part is refused",
       Share("https://{instance}/share?text={title}"),
       {"", "t", "", ""},
       "user@evil.example",
       std::nullopt},
      {"an instance with a blank is refused",
       Share("https://{instance}/share?text={title}"),
       {"", "t", "", ""},
       "mastodon social",
       std::nullopt},
      {"no instance is refused",
       Share("https://{instance}/share?text={title}"),
       {"", "t", "", ""},
       "",
       std::nullopt},
      {"a hand-off address",
       Share("mailto:?subject={title}&body={text}", "{title}\n{url}"),
       {"http://b.example/", "Тема & всё", "", ""},
       "",
       "mailto:?subject=%D0%A2%D0%B5%D0%BC%D0%B0%20%26%20%D0%B2%D1%81%D1%91"
       "&body=%D0%A2%D0%B5%D0%BC%D0%B0%20%26%20%D0%B2%D1%81%D1%91%0Ahttp%3A%2F%2Fb.example%2F"},
      {"a text as HTML, escaped before it is encoded",
       Share("http://share.test/?event={text}", "<a href=\"{url}\">{title}</a>", 0, "{text}", 0,
             true),
       {"http://b.example/?a=1&b=\"2\"", "<b>", "", ""},
       "",
       "http://share.test/?event=%3Ca%20href%3D%22http%3A%2F%2Fb.example%2F%3Fa%3D1%26amp%3Bb%3D%26"
       "quot%3B2%26quot%3B%22%3E%26lt%3Bb%26gt%3B%3C%2Fa%3E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ExpandShareAddress(c.service, c.texts, c.instance), c.address);
  }
}

TEST(ShareAddress, ShortensTheDescriptionToTheLimitAndNothingElse) {
  struct Case {
    const char* what;
    CatalogueService service;
    PostTexts texts;
    std::string text;
  };
  const std::string longUrl = "http://blog.example/" + std::string(60, 'p');
  const Case cases[] = {
      {"a text that fits is kept",
       Share("", "{title}: {description}", 40),
       {"", "Заголовок", "короткое описание", ""},
       "Заголовок: короткое описание"},
      {"Cyrillic cut at a word boundary with an ellipsis, counted in characters",
       Share("", "{title}: {description}", 20),
       {"", "Заголовок", "очень длинное описание поста", ""},
       "Заголовок: очень…"},
      {"exactly at the limit is kept",
       Share("", "{title}: {description}", 24),
       {"", "Заголовок", "очень длинное", ""},
       "Заголовок: очень длинное"},
      {"one long word is cut where the limit falls",
       Share("", "{description}", 6),
       {"", "", "абвгдежзик", ""},
       "абвгд…"},
      {"the title is never cut; the description goes",
       Share("", "{title} {description} {url}", 10),
       {"http://b.example/", "Очень длинный заголовок", "описание", ""},
       "Очень длинный заголовок  http://b.example/"},
      {"an address counts as the service counts it",
       Share("", "{title} {description}", 40, "{text} {url}", 23),
       {longUrl, "T", "one two three four five six", ""},
       "T one two three…"},
      {"hashtags outside the text count too",
       Share("", "{title}. {description}", 30, "{text} {hashtags}"),
       {"", "T", "alpha beta gamma delta", "блог, заметки"},
       "T. alpha beta…"},
      {"empty parts leave no blank lines behind",
       Share("", "{title}\n\n{description}\n\n{url}\n\n{hashtags}"),
       {"http://b.example/", "T", "", ""},
       "T\n\nhttp://b.example/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = ComposeShareText(c.service, c.texts);
    EXPECT_EQ(text, c.text);
  }
}

TEST(ShareTexts, HashtagsKeepCyrillicAndJoinEachTagIntoOneWord) {
  struct Case {
    const char* typed;
    const char* tags;
    const char* hashtags;
    const char* names;
  };
  const Case cases[] = {
      {"tag one, tag two,three", "tag one, tag two, three", "#tagone #tagtwo #three",
       "tagone,tagtwo,three"},
      {"  мой блог ,, C++,заметки. ", "мой блог, C++, заметки.", "#мойблог #C #заметки",
       "мойблог,C,заметки"},
      {"snake_case, «кавычки» — тире, !!!", "snake_case, «кавычки» — тире, !!!",
       "#snake_case #кавычкитире", "snake_case,кавычкитире"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(NormalisedTags(c.typed), c.tags);
    EXPECT_EQ(Hashtags(c.typed), c.hashtags);
    EXPECT_EQ(HashtagNames(c.typed), c.names);
  }
}

TEST(ShareAddress, OnlyHttpAndHttpsInAnyCaseAreWebAddresses) {
  const std::pair<const char*, bool> cases[] = {
      {"http://a.example/", true},    {"HTTPS://a.example/", true},
      {"Https://a.example/", true},   {"mailto:?body=x", false},
      {"tg://msg?text=x", false},     {"https:/a.example", false},
      {"javascript:alert(1)", false}, {"", false},
  };
  for (const auto& [address, web] : cases) EXPECT_EQ(IsWebAddress(address), web) << address;
}

TEST(ShareTexts, HostNamesAreLettersDigitsDotsHyphensAndAPort) {
  const std::pair<const char*, bool> cases[] = {
      {"mastodon.social", true},
      {"a-b.example:443", true},
      {"localhost", true},
      {"127.0.0.1:8080", true},
      {"", false},
      {"-a.example", false},
      {"a..example", false},
      {"a.example.", false},
      {"a.example:", false},
      {"a.example:0", false},
      {"a.example:65536", false},
      {"a.example/x", false},
      {"a.example?x", false},
      {"user@a.example", false},
      {"пример.рф", false},
      {"a.example:80:81", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsHostName(text), valid) << text;
}

}  // namespace
}  // namespace quillbay
