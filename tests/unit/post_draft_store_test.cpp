// The post's texts and marks in the real settings file, beside the name.
#include "profile/post_draft_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "profile/file_name_store.h"
#include "support/test_environment.h"
#include "support/test_files.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::FolderEntries;
using test::ReadBytes;
using test::WriteBytes;

class PostDraftStoreTest : public ::testing::Test {
 protected:
  std::string folder_ = test::MakeTempDir("draft") + "/Quillbay";
  FileNameStore names_{folder_};
  PostDraftStore store_{names_.SettingsFile()};
};

TEST_F(PostDraftStoreTest, TextsAndMarksComeBackExactlyAndTheNameIsKept) {
  names_.OpenKey();
  names_.WriteName("Иван \"Ваня\" Петров");
  const PostDraft drafts[] = {
      {"http://blog.example/2008/05/пост.html?a=1&b=\"2\"",
       "Заголовок «в кавычках» \"и так\"",
       "первая строка\nвторая\r\nтретья\tс табуляцией",
       " ведущий пробел, тег; c:\\путь\\ ",
       {"memori", "vaau", "news2"}},
      {"", "", "", "", {}},
      {"\"quoted\"", "=", "[Post]\n[Name]\nValue=x", "#; comment-like", {"yandex"}},
  };
  for (const PostDraft& draft : drafts) {
    ASSERT_TRUE(store_.Save(draft));
    const PostDraftStore::Loaded loaded = PostDraftStore(names_.SettingsFile()).Load();
    EXPECT_EQ(loaded.draft, draft) << draft.description;
    EXPECT_TRUE(loaded.notes.empty());
    EXPECT_EQ(names_.ReadName(), "Иван \"Ваня\" Петров");
  }
  // The name's own save keeps the post.
  names_.WriteName("Мария");
  EXPECT_EQ(store_.Load().draft, drafts[2]);
  const std::string bytes = ReadBytes(names_.SettingsFile());
  EXPECT_NE(bytes.find("[Name]\nValue=Мария\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("[Post]\n"), std::string::npos) << bytes;
}

TEST_F(PostDraftStoreTest, ASaveCreatesTheFolderAndAMissingFileIsAnEmptyDraft) {
  EXPECT_FALSE(fs::exists(folder_));
  const PostDraftStore::Loaded empty = store_.Load();
  EXPECT_EQ(empty.draft, PostDraft{});
  EXPECT_TRUE(empty.notes.empty());
  ASSERT_TRUE(store_.Save({"u", "t", "d", "g", {"memori"}}));
  EXPECT_EQ(store_.Load().draft, (PostDraft{"u", "t", "d", "g", {"memori"}}));
}

TEST_F(PostDraftStoreTest, DamagedEntriesAreIgnoredWithANote) {
  struct Case {
    const char* file;
    PostDraft expected;
    bool note;
  };
  const Case cases[] = {
      {"[Post]\nUrl=u\nTitle=t\nMarked=moemesto,memori\n",
       {"u", "t", "", "", {"memori", "moemesto"}},
       false},
      {"[Post]\nUrl=u\nMarked=memori,no-such-service\n", {"u", "", "", "", {}}, true},
      {"[Post]\nUrl=u\nMarked=memori,memori\n", {"u", "", "", "", {}}, true},
      {"[Post]\nUrl=u\nMarked=memori,\n", {"u", "", "", "", {}}, true},
      {"[Post]\nUrl=u\nMarked=Memori\n", {"u", "", "", "", {}}, true},
      {"[Post]\nUrl=u\nMarked=\n", {"u", "", "", "", {}}, false},
      // Not a clean ini text in UTF-8: nothing of the file is taken.
      {"[Post]\nUrl=\xC3\x28\nTitle=t\n", {}, true},
      {"[Post]\nUrl=u\nthis line has no equals sign\n", {}, true},
      // Damage in another section: the post's own section is still read.
      {"[Name]\nValue=a\nValue=b\n[Post]\nUrl=u\nTitle=t\n", {"u", "t", "", "", {}}, false},
  };
  fs::create_directories(folder_);
  for (const auto& c : cases) {
    WriteBytes(names_.SettingsFile(), c.file);
    const PostDraftStore::Loaded loaded = store_.Load();
    EXPECT_EQ(loaded.draft, c.expected) << c.file;
    EXPECT_EQ(loaded.notes.size(), c.note ? 1u : 0u) << c.file;
  }
}

TEST_F(PostDraftStoreTest, AnUnsavableFileKeepsItsContent) {
  ASSERT_TRUE(store_.Save({"u", "t", "d", "g", {}}));
  // A folder where the program's folder should be: nothing can be saved.
  PostDraftStore blocked(names_.SettingsFile() + "/settings.ini");
  EXPECT_FALSE(blocked.Save({"x", "", "", "", {}}));
  EXPECT_FALSE(PostDraftStore("").Save({"x", "", "", "", {}}));
  EXPECT_EQ(store_.Load().draft, (PostDraft{"u", "t", "d", "g", {}}));
}

}  // namespace
}  // namespace quillbay
