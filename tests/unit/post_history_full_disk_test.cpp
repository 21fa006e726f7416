// The history on a full disk (a small file system of the test's own, from
// support/on_small_disk.sh): the post and its "sending" outcome are not
// taken, so nothing may be sent, and the file is kept as it is, neither set
// aside nor lost, when the history is opened on the full disk again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "publishing/post_history.h"
#include "publishing/sending_record.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// Writes to `path` until the file system has no room left.
void FillUp(const std::string& path) {
  std::ofstream filler(path, std::ios::binary | std::ios::app);
  const std::string block(4096, 'f');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
  }
  // What is left of the last block.
  filler.clear();
  for (int i = 0; i < 4096 && filler.put('f') && filler.flush(); ++i) {
  }
}

TEST(PostHistoryOnAFullDisk, IsKeptNotSetAsideAndTakesNoPost) {
  const char* disk = std::getenv("QB_SMALL_DISK");
  if (!disk) GTEST_SKIP() << "no small file system: run through support/on_small_disk.sh";
  const std::string path = std::string(disk) + "/history.sqlite";
  const PostTexts underWay{"https://a.example/", "Под отправкой", "", ""};
  const PostTexts next{"https://b.example/", "Следующий", std::string(2000, 'd'), ""};
  {
    auto history = PostHistory::Open(path, nullptr);
    ASSERT_TRUE(history);
    const auto id = history->AddPost(underWay, 1);
    history->Record(id, {"bluesky", OutcomeState::kSending, "", 2, "3jzfcijpj2z2a", ""});
    FillUp(std::string(disk) + "/filler");
    // The journal may still have had room for a page or two.
    bool refused = false;
    for (int i = 0; i < 200 && !refused; ++i) {
      PostTexts texts = next;
      texts.url += std::to_string(i);
      refused = !WriteDownSending(*history, texts,
                                  {"mastodon", OutcomeState::kSending, "", 3, "key", "", "a"});
      if (refused) {
        try {
          history->AddPost(texts, 3);
          ADD_FAILURE() << "a post was added on a full disk";
        } catch (const HistoryError& e) {
          EXPECT_EQ(e.code(), SQLITE_FULL) << e.what();
        }
      }
    }
    ASSERT_TRUE(refused) << "the disk never filled";
  }
  // Whatever closing freed is taken again: the disk stays full.
  FillUp(std::string(disk) + "/filler");

  std::string setAside;
  auto reopened = PostHistory::Open(path, &setAside);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(setAside.empty()) << setAside;
  for (const auto& entry : fs::directory_iterator(disk))
    EXPECT_EQ(entry.path().filename().string().find(".bak-"), std::string::npos) << entry.path();
  const auto latest = reopened->LatestForAddress(underWay.url);
  ASSERT_EQ(latest.count("bluesky"), 1u) << "the key kept before the request is there";
  EXPECT_EQ(latest.at("bluesky").state, OutcomeState::kSending);
  EXPECT_EQ(latest.at("bluesky").recordKey, "3jzfcijpj2z2a");
  EXPECT_FALSE(WriteDownSending(*reopened, next, {"telegram", OutcomeState::kSending, "", 4}));
  reopened.reset();
  fs::remove(std::string(disk) + "/filler");
}

}  // namespace
}  // namespace quillbay
