// Reading the services catalogue: what is taken, what is passed over with a
// note naming the entry, and what makes a file unusable.
#include "services/catalogue_reading.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "support/test_environment.h"
#include "support/test_files.h"

namespace quillbay {
namespace {

std::vector<std::string> Ids(const std::vector<CatalogueService>& services) {
  std::vector<std::string> ids;
  for (const auto& service : services) ids.push_back(service.id);
  return ids;
}

using Ids_ = std::vector<std::string>;

TEST(CatalogueReading, TakesGoodEntriesAndNamesWhatItPassesOver) {
  struct Case {
    const char* what;
    const char* json;
    Ids_ ids;
    // Each expected note is found in one note, in this order.
    std::vector<std::string> notes;
    std::optional<std::pair<int, int>> failureAt;  // line, column
  };
  const Case cases[] = {
      {"a share and a form service",
       R"j({"services": [
            {"id": "a", "name": "A", "colour": "#112233", "share": "https://a.example/s?u={url}&t={title}"},
            {"id": "b", "name": "Б", "form": {"addPage": "http://b.example/new", "url": "#u",
                                              "tags": "input[name=t]", "tagStyle": "hashtags"}}]})j",
       {"a", "b"},
       {},
       std::nullopt},
      {"an unknown key is passed over and its entry kept",
       R"j({"services": [{"id": "a", "name": "A", "share": "https://a.example/?u={url}", "icon": "x.png"}]})j",
       {"a"},
       {"f.json: service 1 \"a\": unknown key \"icon\" passed over"},
       std::nullopt},
      {"broken JSON names line and column",
       "{\"services\": [\n  {\"id\": \"a\",\n   \"name\": \"A\" \"share\": \"x\"}]}",
       {},
       {},
       std::pair{3, 22}},
      {"broken JSON after Cyrillic counts characters",
       "{\"services\": [{\"name\": \"Пост\",, }]}",
       {},
       {},
       std::pair{1, 31}},
      {"a number too large for the parser",
       "{\"services\": [],\n \"x\": 1e400}",
       {},
       {},
       std::pair{2, 7}},
      {"a duplicate id: the first stays",
       R"j({"services": [{"id": "a", "name": "A1", "share": "https://a.example/?u={url}"},
                        {"id": "a", "name": "A2", "share": "https://b.example/?u={url}"}]})j",
       {"a"},
       {"f.json: service 2 \"a\" passed over: \"a\" came before in this file"},
       std::nullopt},
      {"an unknown placeholder",
       R"j({"services": [{"id": "a", "name": "A", "share": "https://a.example/?u={link}"},
                        {"id": "b", "name": "B", "share": "https://b.example/?u={url}"}]})j",
       {"b"},
       {"service 1 \"a\" passed over: \"share\" has an unknown placeholder {link}"},
       std::nullopt},
      {"an unknown placeholder in the text",
       R"j({"services": [{"id": "a", "name": "A", "share": "https://a.example/?t={text}", "text": "{text}"}]})j",
       {},
       {"service 1 \"a\" passed over: \"text\" has an unknown placeholder {text}"},
       std::nullopt},
      {"schemes other than http, https and mailto are refused",
       R"j({"services": [{"id": "a", "name": "A", "share": "javascript:alert('{title}')"},
                        {"id": "b", "name": "B", "share": "file:///etc/passwd?{url}"},
                        {"id": "c", "name": "C", "share": "tg://msg?text={title}"},
                        {"id": "d", "name": "D", "share": "mailto:?body={url}"},
                        {"id": "e", "name": "E", "share": "HTTPS://e.example/?u={url}"}]})j",
       {"d", "e"},
       {"service 1 \"a\" passed over: \"share\" has a scheme other than http, https and mailto",
        "service 2 \"b\" passed over: \"share\" has a scheme other than http, https and mailto",
        "service 3 \"c\" passed over: \"share\" has a scheme other than http, https and mailto"},
       std::nullopt},
      {"a form's add page must be a web address",
       R"j({"services": [{"id": "a", "name": "A", "form": {"addPage": "file:///x", "url": "#u"}}]})j",
       {},
       {"service 1 \"a\" passed over: \"form\" needs an http or https \"addPage\""},
       std::nullopt},
      {"the instance stands for the whole host only",
       R"j({"services": [{"id": "a", "name": "A", "share": "https://x.example/{instance}?t={title}"},
                        {"id": "b", "name": "B", "share": "https://{instance}/share?text={title}"}]})j",
       {"b"},
       {"service 1 \"a\" passed over: {instance} must be the whole host"},
       std::nullopt},
      {"the thirteen keep their ids",
       R"j({"services": [{"id": "memori", "name": "M", "share": "https://m.example/?u={url}"}]})j",
       {},
       {"service 1 \"memori\" passed over: has the id of one of the thirteen services"},
       std::nullopt},
      {"entries without what they need",
       R"j({"services": [42, {"name": "A", "share": "https://a.example/"},
                        {"id": "Big Id", "name": "A", "share": "https://a.example/"},
                        {"id": "c", "share": "https://c.example/"},
                        {"id": "d", "name": "D"},
                        {"id": "e", "name": "E", "share": "https://e.example/?t={text}"},
                        {"id": "f", "name": "F", "colour": "red", "share": "https://f.example/"},
                        {"id": "g", "name": "G", "share": "https://g.example/", "limit": -3}]})j",
       {},
       {"service 1 passed over: is not an object", "service 2 passed over: needs a text \"id\"",
        "service 3 \"Big Id\" passed over: \"id\" must be",
        "service 4 \"c\" passed over: needs a text \"name\"",
        "service 5 \"d\" passed over: needs either \"share\" or \"form\"",
        "service 6 \"e\" passed over: uses {text} without a \"text\"",
        "service 7 \"f\" passed over: \"colour\" must be",
        "service 8 \"g\" passed over: \"limit\" must be"},
       std::nullopt},
      {"an app id is a text of digits, bounded",
       R"j({"services": [{"id": "a", "name": "A", "share": "https://a.example/?u={url}", "appId": "51234567"},
                        {"id": "b", "name": "B", "share": "https://b.example/?u={url}", "appId": 51234567},
                        {"id": "c", "name": "C", "share": "https://c.example/?u={url}", "appId": ""},
                        {"id": "d", "name": "D", "share": "https://d.example/?u={url}", "appId": "51 234"},
                        {"id": "e", "name": "E", "share": "https://e.example/?u={url}", "appId": "123456789012345678901"},
                        {"id": "f", "name": "F", "share": "https://f.example/?u={url}", "appId": "12345678901234567890"}]})j",
       {"a", "f"},
       {"service 2 \"b\" passed over: \"appId\" must be a text of 1 to 20 digits",
        "service 3 \"c\" passed over: \"appId\" must be",
        "service 4 \"d\" passed over: \"appId\" must be",
        "service 5 \"e\" passed over: \"appId\" must be"},
       std::nullopt},
      {"no list of services", R"j({"service": []})j", {}, {}, std::pair{1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CatalogueReading reading = ReadServiceCatalogue(c.json, "f.json");
    EXPECT_EQ(Ids(reading.services), c.ids);
    ASSERT_EQ(reading.notes.size(), c.notes.size()) << ::testing::PrintToString(reading.notes);
    for (std::size_t i = 0; i < c.notes.size(); ++i)
      EXPECT_NE(reading.notes[i].find(c.notes[i]), std::string::npos) << reading.notes[i];
    ASSERT_EQ(reading.failure.has_value(), c.failureAt.has_value());
    if (c.failureAt) {
      EXPECT_EQ(reading.failure->file, "f.json");
      EXPECT_EQ(std::pair(reading.failure->line, reading.failure->column), *c.failureAt)
          << reading.failure->reason;
      EXPECT_FALSE(reading.failure->reason.empty());
    }
  }
}

// The blogger reads where the file is broken in Russian; the parser's English
// stays in the detail that goes to standard error.
TEST(CatalogueReading, ABrokenFileIsToldInRussianWithItsLineAndColumn) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"services\": [\n  {\"id\": \"mine\",\n  ]}",
       "f.json, строка 3, столбец 3 (ошибка в записи JSON)"},
      {"{\"services\": [\n 1e400]}", "f.json, строка 2, столбец 2 (число вне допустимых пределов)"},
      {"{\"service\": []}", "f.json, строка 1, столбец 1 (в начале файла нет списка «services»)"},
  };
  for (const auto& [json, where] : cases) {
    SCOPED_TRACE(json);
    const CatalogueReading reading = ReadServiceCatalogue(json, "f.json");
    ASSERT_TRUE(reading.failure);
    EXPECT_EQ(CatalogueFailureNotice(*reading.failure),
              std::string("Файл сервисов не прочитан: ") + where +
                  ". Сервисы, встроенные в программу, работают как прежде.");
    EXPECT_FALSE(reading.failure->reason.empty());
    EXPECT_EQ(CatalogueFailureNotice(*reading.failure).find(reading.failure->reason),
              std::string::npos);
  }
  const CatalogueFailure unreadable{"/home/a/services.json", 0, 0, "cannot be read",
                                    "файл не удалось прочитать"};
  EXPECT_EQ(CatalogueFailureNotice(unreadable),
            "Файл сервисов не прочитан: /home/a/services.json (файл не удалось прочитать). "
            "Сервисы, встроенные в программу, работают как прежде.");
}

TEST(CatalogueReading, ReadsEveryFieldOfAnEntry) {
  const CatalogueReading reading = ReadServiceCatalogue(
      R"j({"services": [
          {"id": "x", "name": "X", "colour": "#0a0B0c", "share": "https://x.example/?t={text}&u={url}",
           "text": "{title} {hashtags}", "html": true, "limit": 280, "counted": "{text} {url}",
           "addressLength": 23, "appId": "51234567"},
          {"id": "f", "name": "F", "form": {"addPage": "https://f.example/add", "recognise": "https://f.example/",
           "url": "#u", "title": ".t", "description": "textarea", "tags": "[name=tags]", "tagStyle": "joined"}}]})j",
      "f.json");
  ASSERT_EQ(reading.services.size(), 2u);
  const CatalogueService& x = reading.services[0];
  EXPECT_EQ(x.colour, 0x0A0B0Cu);
  EXPECT_TRUE(x.IsShare());
  EXPECT_EQ(x.text, "{title} {hashtags}");
  EXPECT_TRUE(x.htmlText);
  EXPECT_EQ(x.limit, 280u);
  EXPECT_EQ(x.counted, "{text} {url}");
  EXPECT_EQ(x.addressLength, 23u);
  EXPECT_EQ(x.appId, "51234567");
  const CatalogueService& f = reading.services[1];
  EXPECT_FALSE(f.IsShare());
  EXPECT_EQ(f.addPage, "https://f.example/add");
  EXPECT_EQ(f.recognise, "https://f.example/");
  EXPECT_EQ(f.selectors.url, "#u");
  EXPECT_EQ(f.selectors.title, ".t");
  EXPECT_EQ(f.selectors.description, "textarea");
  EXPECT_EQ(f.selectors.tags, "[name=tags]");
  EXPECT_EQ(f.tagStyle, TagStyle::kJoined);
  EXPECT_TRUE(f.appId.empty());
}

TEST(CatalogueReading, TheUserFileAddsAndReplacesAndABrokenOneLeavesTheShippedCatalogue) {
  const CatalogueReading shipped = LoadServiceCatalogues("");
  ASSERT_FALSE(shipped.failure);
  EXPECT_EQ(shipped.notes, std::vector<std::string>{});
  const Ids_ shippedIds = {"vk",       "ok",         "telegram",    "reddit",   "linkedin",
                           "facebook", "x",          "bluesky",     "mastodon", "threads",
                           "tumblr",   "hackernews", "livejournal", "email"};
  EXPECT_EQ(Ids(shipped.services), shippedIds);

  const std::string file = test::MakeTempDir("catalogue") + "/services.json";
  test::WriteBytes(file, R"j({"services": [
      {"id": "mine", "name": "Мой", "share": "https://mine.example/?u={url}"},
      {"id": "reddit", "name": "Reddit old", "share": "https://old.reddit.com/submit?url={url}"}]})j");
  const CatalogueReading merged = LoadServiceCatalogues(file);
  ASSERT_FALSE(merged.failure);
  Ids_ expected = shippedIds;
  expected.push_back("mine");
  EXPECT_EQ(Ids(merged.services), expected);
  EXPECT_EQ(merged.services[3].name, "Reddit old");
  EXPECT_EQ(merged.services[3].address, "https://old.reddit.com/submit?url={url}");

  test::WriteBytes(file, "{\"services\": [\n  {\"id\": \"mine\",\n  ]}");
  const CatalogueReading broken = LoadServiceCatalogues(file);
  ASSERT_TRUE(broken.failure);
  EXPECT_EQ(broken.failure->file, file);
  EXPECT_EQ(broken.failure->line, 3);
  EXPECT_EQ(broken.failure->column, 3);
  EXPECT_EQ(Ids(broken.services), shippedIds);
}

// What may be found where the services file belongs. A pipe would hold the
// start until something wrote into it; it and the other things that are no
// file are passed over with one note, and the shipped services stay.
// A blogger's own VK ID app: their services.json's ВКонтакте entry, app id
// and all, stands in the shipped one's place.
TEST(CatalogueReading, TheUsersVkEntryBringsTheirOwnAppId) {
  const std::string file = test::MakeTempDir("catalogue-app") + "/services.json";
  test::WriteBytes(file, R"j({"services": [
      {"id": "vk", "name": "ВКонтакте", "share": "https://vk.com/share.php?url={url}",
       "appId": "52000001"}]})j");
  const CatalogueReading merged = LoadServiceCatalogues(file);
  ASSERT_FALSE(merged.failure);
  EXPECT_EQ(merged.notes, std::vector<std::string>{});
  ASSERT_FALSE(merged.services.empty());
  EXPECT_EQ(merged.services.front().id, "vk");
  EXPECT_EQ(merged.services.front().appId, "52000001");
}

TEST(CatalogueReading, WhatIsNoFileAtTheServicesPathIsPassedOverWithOneNote) {
  const std::size_t shippedCount = LoadServiceCatalogues("").services.size();
  enum class Kind { kMissing, kPipe, kFolder, kSocket };
  struct Case {
    const char* name;
    Kind kind;
    std::size_t notes;
  };
  const Case cases[] = {
      {"missing", Kind::kMissing, 0},
      {"pipe", Kind::kPipe, 1},
      {"folder", Kind::kFolder, 1},
      {"socket", Kind::kSocket, 1},
  };
  for (const Case& c : cases) {
    const std::string file = test::MakeTempDir(c.name) + "/services.json";
    if (c.kind == Kind::kPipe) {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << c.name;
    }
    if (c.kind == Kind::kFolder) {
      ASSERT_EQ(mkdir(file.c_str(), 0700), 0) << c.name;
    }
    if (c.kind == Kind::kSocket) {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(file.size(), sizeof address.sun_path);
      std::copy(file.begin(), file.end(), address.sun_path);
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
      close(fd);
    }
    // Read on a thread of its own, left behind when it blocks, so that a
    // read that waits for a writer fails the test instead of hanging it.
    auto done = std::make_shared<std::promise<CatalogueReading>>();
    auto reading = done->get_future();
    std::thread([done, file] { done->set_value(LoadServiceCatalogues(file)); }).detach();
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << c.name << ": the read did not end";
    const CatalogueReading read = reading.get();
    EXPECT_FALSE(read.failure) << c.name;
    EXPECT_EQ(read.services.size(), shippedCount) << c.name;
    ASSERT_EQ(read.notes.size(), c.notes) << c.name;
    if (c.notes) {
      EXPECT_EQ(read.notes[0], file + " passed over: not a regular file") << c.name;
    }
  }
}

}  // namespace
}  // namespace quillbay
