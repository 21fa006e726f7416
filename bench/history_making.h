#pragma once
// The history of a blogger's many years, as the history benches make it:
// posts with an outcome for every service of a round, written through the
// history's own code.
#include <string>

#include "publishing/post_history.h"

namespace quillbay::bench {

// A post as a blog has them: a Cyrillic title, a description of a few
// sentences, tags; one title in a hundred holds the word the filter looks
// for, in another case.
inline PostTexts PostNumber(int i) {
  const std::string n = std::to_string(i);
  return {"https://blog.example/" + std::to_string(2010 + i / 1000) + "/" + n + "/",
          (i % 100 == 7 ? "Путешествие в ГОРЫ, часть " : "Заметки о жизни, выпуск ") + n,
          "Короткий рассказ о том, что случилось за неделю: прогулки, книги, "
          "встречи с друзьями и немного о работе. Выпуск " +
              n + ".",
          "#заметки #жизнь #выпуск" + n};
}

// `posts` posts, an hour apart, each with `services` outcomes: the first
// three posted through an API (an id, a link, an account), the rest opened
// in the browser.
inline void AddPosts(PostHistory& history, int posts, int services) {
  for (int i = 0; i < posts; ++i) {
    const auto id = history.AddPost(PostNumber(i), 1600000000 + i * 3600);
    for (int s = 0; s < services; ++s) {
      const bool api = s < 3;
      ServiceOutcome outcome{
          "service" + std::to_string(s),
          api ? OutcomeState::kPosted : OutcomeState::kOpened,
          "",
          1600000000 + i * 3600 + s,
          api ? "3jzfcijpj2z" + std::to_string(i) : "",
          api ? "https://bsky.app/profile/anna.test/post/3jzfc" + std::to_string(i) : "",
          api ? "anna.test" : ""};
      history.Record(id, outcome);
    }
  }
}

}  // namespace quillbay::bench
