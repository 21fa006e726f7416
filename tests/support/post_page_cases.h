#pragma once
// The fixture pages of tests/fixtures/post-pages and what a post's page
// reader must make of each. The unit test reads the files directly; the fetch
// test has the fixture server serve them under /2024/ with the given
// Content-Type. "{site}" in an address stands for the scheme and host the page
// came from.
#include <ostream>
#include <string>
#include <string_view>

namespace quillbay::test {

struct PostPageCase {
  const char* file;
  const char* contentType;
  const char* title;
  const char* description;
  const char* tags;  // as the tags field holds them
  const char* image;
  const char* canonical;
  const char* feed;  // the first feed the page names
};

// Failure messages name the fixture rather than print the case's bytes.
inline void PrintTo(const PostPageCase& c, std::ostream* out) { *out << c.file; }

inline constexpr PostPageCase kPostPageCases[] = {
    {"open-graph.html", "text/html", "Как мы сажали томаты",
     "Рассада, «парник» и первый урожай & немного о поливе.", "",
     "https://cdn.example/tomatoes.jpg", "https://sad.example/2024/tomaty?from=rss&page=1", ""},
    {"twitter-card.html", "text/html", "Заметка о велосипеде", "Сорок километров вдоль реки.", "",
     "", "", ""},
    {"plain-title.html", "text/html", "Осенний поход - день первый", "Палатка, костёр и дождь.", "",
     "", "", ""},
    {"site-name-suffix.html", "text/html", "Рецепт борща", "Свёкла, капуста и терпение.", "", "",
     "", ""},
    {"article-tags.html", "text/html", "Обзор объектива", "", "фото, объективы, обзор", "", "", ""},
    {"keywords.html", "text/html", "Ключевые слова", "", "linux, debian, свободное ПО", "", "", ""},
    {"rel-tag.html", "text/html", "Метки ссылками", "", "путешествия, горы", "", "", ""},
    {"relative-image.html", "text/html", "Картинка рядом", "", "", "{site}/images/cover.png",
     "{site}/2024/kartinka", "{site}/feed/"},
    {"cp1251-by-header.html", "text/html; charset=windows-1251", "Запись в кодировке по заголовку",
     "Описание — в windows-1251.", "", "", "", ""},
    {"cp1251-by-meta.html", "text/html", "Запись в кодировке по meta", "", "кодировка, ЖЖ", "", "",
     ""},
    {"cp1251-undeclared.html", "text/html", "Без объявления кодировки", "Угадана по байтам.", "",
     "", "", ""},
    {"koi8-by-meta.html", "text/html", "Блог в KOI8-R", "", "", "", "", ""},
    {"utf8-bom.html", "text/html", "Страница с меткой порядка байтов", "UTF-8 с BOM.", "", "", "",
     ""},
    {"broken.html", "text/html", "Сломанная разметка", "Без кавычек", "раз, два", "", "", ""},
    {"nothing.html", "text/html", "", "", "", "", "", ""},
};

inline std::string WithSite(std::string_view text, std::string_view site) {
  std::string out(text);
  const std::size_t at = out.find("{site}");
  if (at != std::string::npos) out.replace(at, 6, site);
  return out;
}

// A test name of letters and digits only, from a fixture's file name.
inline std::string CaseName(std::string_view file) {
  std::string name;
  bool upper = true;
  for (const char c : file.substr(0, file.find('.'))) {
    if (c == '-') {
      upper = true;
      continue;
    }
    name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return name;
}

}  // namespace quillbay::test
