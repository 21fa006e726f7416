// Checks the resources compiled into the program: the five page templates
// (frame, name token, links, forms, storage) and the pictures (logo, service
// word-marks, icon), read back from the embedded table as the program sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cp1251.h"
#include "common/embedded_resources.h"
#include "common/maker.h"
#include "common/text.h"

namespace quillbay {
namespace {

// ---- helpers --------------------------------------------------------------------

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::size_t CountIgnoreCase(std::string_view text, std::string_view pattern) {
  const std::string hay = Lower(text), needle = Lower(pattern);
  std::size_t count = 0;
  for (auto at = hay.find(needle); at != std::string::npos;
       at = hay.find(needle, at + needle.size()))
    ++count;
  return count;
}

std::string Resource(std::string_view name) {
  const auto found = FindEmbeddedResource(name);
  EXPECT_TRUE(found.has_value()) << "no embedded resource " << name;
  return found ? std::string(*found) : std::string();
}

// One HTML start or end tag; attribute names are kept in lower case.
struct Tag {
  std::string name;  // lower case; "/form" for an end tag
  std::size_t begin = 0, end = 0;
  std::vector<std::pair<std::string, std::string>> attributes;

  std::optional<std::string> Get(std::string_view key) const {
    for (const auto& [k, v] : attributes)
      if (k == key) return v;
    return std::nullopt;
  }
};

// A small tag scanner: enough for the templates, which quote every value.
// Quoted values may hold "<" and ">" (the name token in a value does).
std::vector<Tag> Tags(std::string_view html) {
  std::vector<Tag> tags;
  std::size_t i = 0;
  auto isName = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '[' ||
           c == ']' || c == ':';
  };
  while ((i = html.find('<', i)) != std::string_view::npos) {
    Tag tag;
    tag.begin = i++;
    if (i < html.size() && html[i] == '/') tag.name += html[i++];
    if (i >= html.size() || !std::isalpha(static_cast<unsigned char>(html[i]))) continue;
    while (i < html.size() && isName(html[i])) tag.name += html[i++];
    tag.name = Lower(tag.name);
    while (i < html.size() && html[i] != '>') {
      if (!isName(html[i])) {
        ++i;
        continue;
      }
      std::string key;
      while (i < html.size() && isName(html[i])) key += html[i++];
      std::string value;
      if (i < html.size() && html[i] == '=') {
        ++i;
        if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
          const char quote = html[i++];
          const auto close = html.find(quote, i);
          value = std::string(html.substr(i, close - i));
          i = close == std::string_view::npos ? html.size() : close + 1;
        } else {
          while (i < html.size() && html[i] != '>' &&
                 !std::isspace(static_cast<unsigned char>(html[i])))
            value += html[i++];
        }
      }
      tag.attributes.emplace_back(Lower(key), value);
    }
    tag.end = std::min(i + 1, html.size());
    tags.push_back(std::move(tag));
  }
  return tags;
}

// "&#1054;&#1090;..." for the given characters.
std::string NumericReferences(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
  return out;
}

std::uint32_t Le(std::string_view d, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(d[at + k]);
  return v;
}
std::uint32_t Be(std::string_view d, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int k = 0; k < bytes; ++k) v = v << 8 | static_cast<unsigned char>(d[at + k]);
  return v;
}

// ---- the pages ------------------------------------------------------------------

using Link = std::pair<std::string, std::string>;  // href, target ("" for none)

struct PageCase {
  const char* name;
  std::size_t tokens;      // occurrences of the name token
  const char* tokenPlace;  // UTF-8 text that holds the token where it belongs
  const char* roleWords;   // UTF-8 words the page's text must carry
  std::vector<Link> links;
};

const std::vector<PageCase>& Pages() {
  using namespace maker;
  static const std::vector<PageCase> pages = {
      {"P1",
       1,
       "<p><OrbUser>, здравствуйте!",
       "заполнить поля",
       {{"P2", ""},
        {"P3", ""},
        {"P4", ""},
        {"P5", ""},
        {kBlogPostAbout, "_blank"},
        {kBlogAddress, "_blank"}}},
      {"P2", 1, "<p><OrbUser>, ", "6 секунд", {{"P4", ""}, {kBlogAddress, "_blank"}}},
      {"P3",
       1,
       "<p><OrbUser>, здравствуйте!",
       "обмен ссылками",
       {{"P4", ""}, {kBlogAddress, "_blank"}, {kBlogPostOffer, "_blank"}}},
      {"P4", 0, "", "Сайт (блог)", {}},
      {"P5",
       1,
       "value=\"<OrbUser>\"",
       "новых версиях",
       {{kMailingServiceHomeLink, "_blank"}, {kMailingServiceHomeLink, "_blank"}}},
  };
  return pages;
}

TEST(PageTemplates, EveryPageHasTheCommonFrame) {
  for (const auto& page : Pages()) {
    SCOPED_TRACE(page.name);
    const std::string html = Resource(page.name);
    EXPECT_NE(html.find("<meta http-equiv=\"Content-Language\" content=\"ru\">"),
              std::string::npos);
    EXPECT_NE(
        html.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"),
        std::string::npos);

    const auto hover = html.find("a:hover");
    ASSERT_NE(hover, std::string::npos);
    EXPECT_NE(html.substr(hover, html.find('}', hover) - hover).find("#2782B8"), std::string::npos);
    const auto links = html.find("a:link, a:visited, a:active");
    ASSERT_NE(links, std::string::npos);
    EXPECT_NE(html.substr(links, html.find('}', links) - links).find("#50A6DA"), std::string::npos);
    EXPECT_NE(html.find("font-family: Arial; font-size: 11pt"), std::string::npos);

    // The first paragraph of the body is the logo.
    const auto tags = Tags(html);
    auto body =
        std::find_if(tags.begin(), tags.end(), [](const Tag& t) { return t.name == "body"; });
    ASSERT_NE(body, tags.end());
    for (const char* key : {"link", "vlink", "alink"}) EXPECT_EQ(body->Get(key), "#50A6DA") << key;
    auto first = std::find_if(body, tags.end(), [](const Tag& t) { return t.name == "p"; });
    ASSERT_TRUE(first != tags.end() && first + 1 != tags.end());
    const Tag& img = *(first + 1);
    EXPECT_EQ(img.name, "img");
    EXPECT_EQ(img.Get("src"), "im0");
    EXPECT_EQ(img.Get("width"), "275");
    EXPECT_EQ(img.Get("height"), "134");
    EXPECT_EQ(img.Get("border"), "0");
    EXPECT_EQ((first + 2)->name, "/p");
  }
}

TEST(PageTemplates, NameTokenAppearsOnlyWhereThePageGreetsTheUser) {
  for (const auto& page : Pages()) {
    SCOPED_TRACE(page.name);
    const std::string html = Resource(page.name);
    EXPECT_EQ(CountIgnoreCase(html, "<OrbUser>"), page.tokens);
    if (page.tokens > 0) {
      EXPECT_NE(Cp1251ToUtf8(html).find(page.tokenPlace), std::string::npos) << page.tokenPlace;
    }
  }
}

TEST(PageTemplates, HoldNothingElseThatThePageLoaderRewrites) {
  for (const auto& page : Pages()) {
    SCOPED_TRACE(page.name);
    const std::string html = Resource(page.name);
    EXPECT_EQ(Lower(html).find("p1"), std::string::npos);
    // The one double quote followed by "im" is the logo's source.
    EXPECT_EQ(CountIgnoreCase(html, "\"im"), 1u);
    EXPECT_EQ(Lower(html).find("\"im"), html.find("src=\"im0\"") + 4);
  }
}

TEST(PageTemplates, AreStoredAsWindows1251WithMixedLineEnds) {
  for (const auto& page : Pages()) {
    SCOPED_TRACE(page.name);
    const std::string html = Resource(page.name);
    ASSERT_FALSE(html.empty());
    std::size_t crlf = 0, lone_lf = 0, lone_cr = 0;
    for (std::size_t i = 0; i < html.size(); ++i) {
      if (html[i] == '\r')
        (i + 1 < html.size() && html[i + 1] == '\n') ? (++crlf, ++i) : ++lone_cr;
      else if (html[i] == '\n')
        ++lone_lf;
    }
    EXPECT_EQ(html.find('\0'), std::string::npos);
    EXPECT_EQ(lone_cr, 0u);
    EXPECT_GE(lone_lf, 1u);
    EXPECT_GT(crlf, 5 * lone_lf);
    EXPECT_NE(html.back(), '\n');
    EXPECT_NE(html.back(), '\r');
    EXPECT_EQ(SplitLines(html).size(), crlf + lone_lf + 1);

    // Russian text in single bytes: readable only after decoding.
    const std::string utf8 = Cp1251ToUtf8(html);
    EXPECT_NE(utf8.find(page.roleWords), std::string::npos) << page.roleWords;
    EXPECT_EQ(html.find(page.roleWords), std::string::npos);
    EXPECT_EQ(Utf8ToCp1251(utf8), html);
  }
}

TEST(PageTemplates, LinkExactlyToTheirTargets) {
  for (const auto& page : Pages()) {
    SCOPED_TRACE(page.name);
    std::vector<Link> found;
    for (const Tag& tag : Tags(Resource(page.name)))
      if (tag.name == "a")
        found.emplace_back(tag.Get("href").value_or("?"), tag.Get("target").value_or(""));
    auto expected = page.links;
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }
}

TEST(PageTemplates, EveryOutsideAddressIsOneTheProgramKnows) {
  using namespace maker;
  const std::set<std::string> known = {
      kBlogAddress,           kBlogPostAbout,          kBlogPostOffer,
      kFeedbackScriptAddress, kMailingServiceHomeLink, kMailingSubscribeAddress};
  std::set<std::string> used;
  for (const auto& page : Pages()) {
    SCOPED_TRACE(page.name);
    const std::string html = Resource(page.name);
    const std::string lower = Lower(html);
    for (auto at = lower.find("http"); at != std::string::npos; at = lower.find("http", at + 1)) {
      if (!lower.substr(at).starts_with("http://") && !lower.substr(at).starts_with("https://"))
        continue;
      const std::string address = html.substr(at, html.find_first_of("\"' <>", at) - at);
      EXPECT_TRUE(known.count(address)) << address;
      used.insert(address);
    }
  }
  EXPECT_EQ(used, known);
}

// ---- the two forms --------------------------------------------------------------

struct Field {
  const char* tag;
  const char* name;
  std::vector<std::pair<const char*, std::string>> attributes;
  const char* label;  // UTF-8, between the previous field and this one; "" for none
  bool redStar;
};

struct FormCase {
  const char* page;
  std::vector<std::pair<const char*, std::string>> form_attributes;
  std::vector<const char*> absent_attributes;
  std::vector<Field> fields;
  std::vector<const char*> note_words;  // UTF-8, after the end of the form
};

TEST(PageTemplates, FormsHaveTheirFieldsInOrder) {
  using namespace maker;
  const std::vector<FormCase> forms = {
      {"P4",
       {{"method", "POST"}, {"action", kFeedbackScriptAddress}},
       {"target"},
       {{"input", "name", {{"type", "text"}, {"size", "40"}}, "Имя", false},
        {"input", "em", {{"type", "text"}, {"size", "40"}}, "E-mail", false},
        {"input", "blog", {{"type", "text"}, {"size", "40"}}, "Сайт (блог)", false},
        {"textarea", "S1", {{"rows", "10"}, {"cols", "40"}}, "Сообщение", false},
        {"input",
         "B1",
         {{"type", "submit"}, {"value", NumericReferences(U"Отправить")}},
         "",
         false}},
       {"подключён к", "интернету", "«отправить»"}},
      {"P5",
       {{"name", "SR_form"},
        {"method", "post"},
        {"target", "_blank"},
        {"action", kMailingSubscribeAddress}},
       {},
       {{"input", "did[]", {{"type", "hidden"}, {"value", kMailingListNumber}}, "", false},
        {"input",
         "field_email",
         {{"type", "text"}, {"size", "20"}, {"value", ""}},
         "Ваш e-mail:",
         true},
        {"input",
         "field_name_first",
         {{"type", "text"}, {"size", "20"}, {"value", "<OrbUser>"}},
         "Ваше имя:",
         true},
        {"input", "SR_submitButton", {{"type", "submit"}, {"value", "Подписаться"}}, "", false},
        {"input", "version", {{"type", "hidden"}, {"value", "1"}}, "", false},
        {"input", "tid", {{"type", "hidden"}, {"value", "0"}}, "", false},
        {"input", "uid", {{"type", "hidden"}, {"value", kMailingAccountNumber}}, "", false},
        {"input", "charset", {{"type", "hidden"}, {"value", "windows-1251"}}, "", false},
        {"input", "lang", {{"type", "hidden"}, {"value", "ru"}}, "", false}},
       {"настоящее имя", "русскими буквами", "заглавной"}},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.page);
    const std::string html = Cp1251ToUtf8(Resource(form.page));
    const auto tags = Tags(html);
    ASSERT_EQ(
        std::count_if(tags.begin(), tags.end(), [](const Tag& t) { return t.name == "form"; }), 1);
    auto open =
        std::find_if(tags.begin(), tags.end(), [](const Tag& t) { return t.name == "form"; });
    auto close = std::find_if(open, tags.end(), [](const Tag& t) { return t.name == "/form"; });
    ASSERT_NE(close, tags.end());
    for (const auto& [key, value] : form.form_attributes) EXPECT_EQ(open->Get(key), value) << key;
    for (const char* key : form.absent_attributes) EXPECT_FALSE(open->Get(key).has_value()) << key;

    std::vector<const Tag*> fields;
    for (auto t = open; t != close; ++t)
      if (t->name == "input" || t->name == "textarea" || t->name == "select" || t->name == "button")
        fields.push_back(&*t);
    ASSERT_EQ(fields.size(), form.fields.size());
    std::size_t previousEnd = open->end;
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const Field& want = form.fields[k];
      const Tag& got = *fields[k];
      SCOPED_TRACE(want.name);
      EXPECT_EQ(got.name, want.tag);
      EXPECT_EQ(got.Get("name"), want.name);
      for (const auto& [key, value] : want.attributes) EXPECT_EQ(got.Get(key), value) << key;
      const std::string before = html.substr(previousEnd, got.begin - previousEnd);
      if (*want.label) {
        EXPECT_NE(before.find(want.label), std::string::npos) << want.label;
      }
      if (want.redStar) {
        EXPECT_NE(before.find("<font color=\"#FF0000\">*</font>"), std::string::npos);
      }
      previousEnd = got.end;
    }
    const std::string after = html.substr(close->end);
    for (const char* words : form.note_words)
      EXPECT_NE(after.find(words), std::string::npos) << words;
  }
}

// ---- the pictures ---------------------------------------------------------------

TEST(ResourceImages, PageLogoIsAJpegOfTheSizeThePagesDeclare) {
  const std::string jpeg = Resource("IM0");
  ASSERT_GE(jpeg.size(), 4u);
  ASSERT_EQ(Be(jpeg, 0, 2), 0xFFD8u);
  std::optional<std::uint32_t> width, height, components;
  for (std::size_t at = 2; at + 4 <= jpeg.size() && !width;) {
    ASSERT_EQ(static_cast<unsigned char>(jpeg[at]), 0xFF) << "marker expected at " << at;
    const unsigned marker = static_cast<unsigned char>(jpeg[at + 1]);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const std::uint32_t length = Be(jpeg, at + 2, 2);
    if ((marker == 0xC0 || marker == 0xC2) && at + 10 <= jpeg.size()) {
      height = Be(jpeg, at + 5, 2);
      width = Be(jpeg, at + 7, 2);
      components = static_cast<unsigned char>(jpeg[at + 9]);
    }
    ASSERT_NE(marker, 0xDA) << "image data before any frame header";
    at += 2 + length;
  }
  EXPECT_EQ(width, 275u);
  EXPECT_EQ(height, 134u);
  EXPECT_EQ(components, 3u);
  EXPECT_EQ(Be(jpeg, jpeg.size() - 2, 2), 0xFFD9u);
}

TEST(ResourceImages, ServiceLogosAreTrueColourBitmapsOfTheirButtonSize) {
  struct LogoCase {
    const char* name;
    std::int32_t width, height;
  };
  const LogoCase logos[] = {
      {"logo_memori", 87, 22},   {"logo_moemesto", 103, 19},   {"logo_toodoo", 68, 14},
      {"logo_myscoop", 79, 21},  {"logo_ruspace", 76, 22},     {"logo_yandex", 139, 18},
      {"logo_bobrdobr", 82, 19}, {"logo_misterwong", 115, 22}, {"logo_webmarks", 90, 20},
      {"logo_vaau", 54, 16},     {"logo_myelect", 68, 20},     {"logo_lopas", 77, 20},
      {"logo_news2", 81, 17},
  };
  for (const auto& logo : logos) {
    SCOPED_TRACE(logo.name);
    const std::string bmp = Resource(logo.name);
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(Le(bmp, 2, 4), bmp.size());
    EXPECT_EQ(Le(bmp, 14, 4), 40u);  // BITMAPINFOHEADER
    const auto width = static_cast<std::int32_t>(Le(bmp, 18, 4));
    const auto height = static_cast<std::int32_t>(Le(bmp, 22, 4));
    EXPECT_EQ(width, logo.width);
    EXPECT_EQ(std::abs(height), logo.height);
    EXPECT_EQ(Le(bmp, 26, 2), 1u);   // planes
    EXPECT_EQ(Le(bmp, 28, 2), 24u);  // bits per pixel
    EXPECT_EQ(Le(bmp, 30, 4), 0u);   // no compression
    const std::size_t offset = Le(bmp, 10, 4);
    const std::size_t stride = (static_cast<std::size_t>(logo.width) * 3 + 3) / 4 * 4;
    ASSERT_LE(offset + stride * logo.height, bmp.size());

    // White background at the corners, and something drawn on it.
    auto pixel = [&](int x, int y) { return Le(bmp, offset + y * stride + x * 3, 3); };
    const int w = logo.width - 1, h = logo.height - 1;
    for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}})
      EXPECT_EQ(pixel(x, y), 0xFFFFFFu) << x << "," << y;
    std::size_t ink = 0;
    for (int y = 0; y <= h; ++y)
      for (int x = 0; x <= w; ++x) ink += pixel(x, y) != 0xFFFFFFu;
    EXPECT_GT(ink, static_cast<std::size_t>(logo.width * logo.height / 10));
  }
}

TEST(ResourceImages, AppIconIsAPalettePng) {
  const std::string png = Resource("APPICON");
  ASSERT_GE(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(Be(png, 16, 4), 140u);
  EXPECT_EQ(Be(png, 20, 4), 134u);
  EXPECT_EQ(static_cast<unsigned char>(png[24]), 8);  // bit depth
  EXPECT_EQ(static_cast<unsigned char>(png[25]), 3);  // colour type: palette
  std::optional<std::uint32_t> palette_bytes;
  for (std::size_t at = 8; at + 8 <= png.size() && !palette_bytes; at += 12 + Be(png, at, 4))
    if (png.substr(at + 4, 4) == "PLTE") palette_bytes = Be(png, at, 4);
  ASSERT_TRUE(palette_bytes.has_value());
  EXPECT_EQ(*palette_bytes % 3, 0u);
  EXPECT_LE(*palette_bytes, 256u * 3);
}

}  // namespace
}  // namespace quillbay
