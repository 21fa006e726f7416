// The journal read on a thread of its own: its pages come to the GUI
// thread, the latest listing wins, nothing arrives once it is gone, and the
// lines say in short what came of each service.
#include "publishing/journal_reading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/task_queue.h"
#include "support/test_environment.h"

namespace quillbay {
namespace {

const ServiceNames kNames = {{"bluesky", "Bluesky"}, {"mastodon", "Mastodon"}};

std::string HistoryOf(int posts, const std::string& hint) {
  const std::string path = test::MakeTempDir(hint) + "/history.sqlite";
  auto history = PostHistory::Open(path, nullptr);
  for (int i = 0; i < posts; ++i) {
    const auto id = history->AddPost({"https://blog.example/" + std::to_string(i),
                                      (i % 2 ? "Кошки " : "Собаки ") + std::to_string(i), "", ""},
                                     1000 + i);
    history->Record(id, {"mastodon", OutcomeState::kPosted, "", 1000 + i, "", "https://m.test/"});
  }
  return path;
}

TEST(JournalReading, BringsEveryPostInPagesToTheGuiThreadNewestFirst) {
  const std::string path = HistoryOf(250, "reading-pages");
  test::TaskQueue gui;
  const auto guiThread = std::this_thread::get_id();
  JournalReading reading(path, kNames, gui.Poster());
  std::vector<JournalListing> pages;
  reading.List(
      "",
      [&](const JournalListing& page) {
        EXPECT_EQ(std::this_thread::get_id(), guiThread);
        pages.push_back(page);
      },
      10, 100);
  ASSERT_TRUE(gui.RunUntil([&] { return !pages.empty() && pages.back().last; }));
  ASSERT_EQ(pages.size(), 4u);  // 10, 100, 100, 40
  EXPECT_TRUE(pages[0].first);
  EXPECT_EQ(pages[0].lines.size(), 10u);
  EXPECT_FALSE(pages[1].first);
  EXPECT_EQ(pages[3].lines.size(), 40u);
  std::vector<std::int64_t> times;
  for (const auto& page : pages)
    for (const auto& line : page.lines) times.push_back(line.time);
  ASSERT_EQ(times.size(), 250u);
  for (std::size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], 1249 - std::int64_t(i));
  EXPECT_EQ(pages[0].lines[0].title, "Кошки 249");
  EXPECT_EQ(pages[0].lines[0].url, "https://blog.example/249");
  EXPECT_EQ(pages[0].lines[0].summary, "опубликовано: Mastodon");

  std::optional<JournalPost> read;
  bool answered = false;
  reading.Read(pages[0].lines[0].id,
               [&](const std::optional<JournalPost>& post, const std::string& failure) {
                 EXPECT_EQ(failure, "");
                 read = post;
                 answered = true;
               });
  ASSERT_TRUE(gui.RunUntil([&] { return answered; }));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->outcomes.size(), 1u);
  EXPECT_EQ(read->outcomes[0].link, "https://m.test/");
}

TEST(JournalReading, TheLatestListingWinsAndNothingArrivesOnceItIsGone) {
  const std::string path = HistoryOf(1000, "reading-latest");
  test::TaskQueue gui;
  std::atomic<int> posted = 0;
  auto reading = std::make_unique<JournalReading>(path, kNames, [&](std::function<void()> task) {
    ++posted;
    gui.Post(std::move(task));
  });
  // A listing a post at a time, under way when the next one is asked for:
  // pages of it read by then wait on the GUI thread's queue.
  int earlier = 0;
  reading->List(
      "", [&](const JournalListing&) { ++earlier; }, 1, 1);
  ASSERT_TRUE(gui.RunUntil([&] { return earlier > 0; }));
  const int beforeTheLatest = earlier;
  const int postedBefore = posted;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (posted < postedBefore + 5 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_GE(posted, postedBefore + 5) << "the first listing stopped by itself";
  std::vector<JournalLine> dogs;
  bool dogsDone = false;
  reading->List(
      "СОБАКИ",
      [&](const JournalListing& page) {
        dogs.insert(dogs.end(), page.lines.begin(), page.lines.end());
        dogsDone = page.last;
      },
      10, 200);
  ASSERT_TRUE(gui.RunUntil([&] { return dogsDone; }));
  EXPECT_EQ(earlier, beforeTheLatest) << "the listing before the latest one still brought pages";
  ASSERT_EQ(dogs.size(), 500u);
  for (const JournalLine& line : dogs) EXPECT_EQ(line.title.rfind("Собаки", 0), 0u) << line.title;

  // A long listing under way when the reading goes: its first page came, and
  // after the end nothing more does.
  int after = 0;
  bool firstCame = false;
  reading->List(
      "",
      [&](const JournalListing& page) {
        firstCame = true;
        if (!page.first) ++after;
      },
      1, 1);
  ASSERT_TRUE(gui.RunUntil([&] { return firstCame; }));
  const int postedThen = posted;
  const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (posted < postedThen + 3 && std::chrono::steady_clock::now() < later)
    std::this_thread::yield();
  ASSERT_GE(posted, postedThen + 3) << "the long listing stopped by itself";
  reading.reset();
  const int atTheEnd = after;
  gui.RunFor(std::chrono::milliseconds(200));
  EXPECT_EQ(after, atTheEnd);
}

TEST(JournalReading, AFileThatCannotBeReadIsSaidSo) {
  test::TaskQueue gui;
  JournalReading reading(test::MakeTempDir("reading-none") + "/no-such/history.sqlite", kNames,
                         gui.Poster());
  std::optional<JournalListing> page;
  reading.List("", [&](const JournalListing& p) { page = p; });
  ASSERT_TRUE(gui.RunUntil([&] { return page.has_value(); }));
  EXPECT_TRUE(page->last);
  EXPECT_TRUE(page->lines.empty());
  EXPECT_EQ(page->failure.rfind("Журнал не прочитан: файл истории не открывается для чтения", 0),
            0u)
      << page->failure;
}

TEST(JournalReading, SummarisesTheOutcomesTheMostTellingFirst) {
  const auto outcome = [](std::string service, OutcomeState state) {
    return ServiceOutcome{std::move(service), state, "", 0, "", ""};
  };
  struct Case {
    std::vector<ServiceOutcome> outcomes;
    std::string summary;
  };
  const Case cases[] = {
      {{}, ""},
      {{outcome("bluesky", OutcomeState::kPosted), outcome("mastodon", OutcomeState::kFailed)},
       "не удалось: Mastodon; опубликовано: Bluesky"},
      {{outcome("telegram", OutcomeState::kUncertain), outcome("memori", OutcomeState::kOpened)},
       "неизвестно, дошло ли: telegram; открыто: memori"},
      {{outcome("a", OutcomeState::kOpened), outcome("b", OutcomeState::kOpened),
        outcome("c", OutcomeState::kOpened), outcome("d", OutcomeState::kOpened),
        outcome("e", OutcomeState::kFilled), outcome("bluesky", OutcomeState::kSending)},
       "отправляется: Bluesky; заполнено: e; открыто: 4 сервиса"},
      {std::vector<ServiceOutcome>(21, outcome("x", OutcomeState::kFilled)),
       "заполнено: 21 сервис"},
  };
  for (const Case& c : cases) EXPECT_EQ(JournalSummary(c.outcomes, kNames), c.summary);

  ServiceOutcome failed{"mastodon", OutcomeState::kFailed, "сервер не ответил", 0, "", "", "@a"};
  EXPECT_EQ(JournalDetail(failed, kNames),
            "Mastodon (@a): не удалось " + JournalTime(0) + ": сервер не ответил");
  ServiceOutcome posted{"bluesky", OutcomeState::kPosted, "", 60, "k", "https://bsky.app/p", ""};
  EXPECT_EQ(JournalDetail(posted, kNames),
            "Bluesky: опубликовано " + JournalTime(60) + ", https://bsky.app/p");
}

}  // namespace
}  // namespace quillbay
