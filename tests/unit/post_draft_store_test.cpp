// The post's texts and marks in the real settings file, beside the name.
#include "profile/post_draft_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "profile/file_name_store.h"
#include "publishing/row_pictures.h"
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

// A mark the column does not have today (a services file that failed to
// load, a service renamed or dropped) is kept, after the column's own, and a
// later save writes it back; only entries that are no service id go.
TEST_F(PostDraftStoreTest, MarksTheColumnDoesNotHaveAreKeptForWhenTheyComeBack) {
  struct Case {
    const char* what;
    std::string marked;
    std::vector<std::string> kept;
    std::size_t notes;
  };
  const Case cases[] = {
      {"unknown only", "myblog", {"myblog"}, 0},
      {"mixed", "myblog,vaau,memori,pleroma", {"memori", "vaau", "myblog", "pleroma"}, 0},
      {"duplicates", "myblog,memori,myblog,memori", {"memori", "myblog"}, 0},
      {"bad ids",
       "Memori,memori,,my blog,x" + std::string(33, 'y') + ",mail",
       {"memori", "mail"},
       4},
      {"a trailing comma", "memori,", {"memori"}, 1},
      {"none", "", {}, 0},
  };
  fs::create_directories(folder_);
  const std::vector<std::string> column = {"memori", "vaau", "telegram", "mail"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(names_.SettingsFile(), std::string("[Post]\nUrl=u\nMarked=") + c.marked + "\n");
    const PostDraftStore::Loaded loaded = store_.Load(column);
    EXPECT_EQ(loaded.draft.marked, c.kept);
    EXPECT_EQ(loaded.notes.size(), c.notes);
    ASSERT_TRUE(store_.Save(loaded.draft));
    EXPECT_EQ(store_.Load(column).draft.marked, c.kept);
  }
  // The thirteen only: a catalogue service's mark is kept all the same.
  WriteBytes(names_.SettingsFile(), "[Post]\nUrl=u\nMarked=telegram,memori\n");
  EXPECT_EQ(store_.Load().draft.marked, (std::vector<std::string>{"memori", "telegram"}));
}

// Each network's own text, kept with the post: lines, "=", quotes,
// backslashes and Cyrillic come back exactly, an edit undone leaves the file,
// and the other sections and the name stay.
TEST_F(PostDraftStoreTest, EditedTextsComeBackExactlyAndAnUndoneOneLeavesTheFile) {
  names_.OpenKey();
  names_.WriteName("Мария");
  PostDraft draft{"u", "t", "d", "g", {"memori"}, {}};
  draft.edited = {{"bluesky", "Своими словами\nвторая строка\r\n\tс табуляцией"},
                  {"mastodon", "a=b==c; #не комментарий [Post] \"кавычки\" c:\\путь\\"},
                  {"telegram", " ведущий пробел и <b>разметка</b> & &amp; "},
                  {"vk", ""}};
  ASSERT_TRUE(store_.Save(draft));
  const PostDraftStore::Loaded loaded = PostDraftStore(names_.SettingsFile()).Load();
  EXPECT_EQ(loaded.draft, draft);
  EXPECT_TRUE(loaded.notes.empty());
  EXPECT_NE(ReadBytes(names_.SettingsFile()).find("Text.bluesky=Своими словами\\nвторая"),
            std::string::npos);

  draft.edited.erase("bluesky");
  draft.edited.erase("vk");
  ASSERT_TRUE(store_.Save(draft));
  EXPECT_EQ(store_.Load().draft, draft);
  const std::string bytes = ReadBytes(names_.SettingsFile());
  EXPECT_EQ(bytes.find("Text.bluesky"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("Text.vk"), std::string::npos) << bytes;
  EXPECT_EQ(names_.ReadName(), "Мария");
}

// The pictures chosen for each network, kept with the post as its texts
// are: a file's name with blanks, quotes and Cyrillic and each description
// come back exactly; a choice taken back leaves the file.
TEST_F(PostDraftStoreTest, ChosenPicturesComeBackExactlyAndATakenBackChoiceLeavesTheFile) {
  PostDraft draft{"u", "t", "d", "g", {}, {{"bluesky", "свой"}}};
  draft.pictures = {
      {"bluesky", RowPicturesText({PictureSource::kFiles,
                                   "",
                                   {{"/home/анна/Кот \"рыжий\" = 1.png", "Рыжий кот\nна окне"},
                                    {"/tmp/b.jpg", ""}}})},
      {"mastodon", RowPicturesText({PictureSource::kPage, "Обложка записи", {}})}};
  ASSERT_TRUE(store_.Save(draft));
  const PostDraftStore::Loaded loaded = PostDraftStore(names_.SettingsFile()).Load();
  EXPECT_EQ(loaded.draft, draft);
  EXPECT_TRUE(loaded.notes.empty());
  const auto bluesky = ReadRowPictures(loaded.draft.pictures.at("bluesky"));
  ASSERT_TRUE(bluesky);
  ASSERT_EQ(bluesky->files.size(), 2u);
  EXPECT_EQ(bluesky->files[0].path, "/home/анна/Кот \"рыжий\" = 1.png");
  EXPECT_EQ(bluesky->files[0].alt, "Рыжий кот\nна окне");

  draft.pictures.erase("bluesky");
  ASSERT_TRUE(store_.Save(draft));
  EXPECT_EQ(store_.Load().draft, draft);
  const std::string bytes = ReadBytes(names_.SettingsFile());
  EXPECT_EQ(bytes.find("Pictures.bluesky"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Pictures.mastodon"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Text.bluesky"), std::string::npos) << bytes;
}

TEST_F(PostDraftStoreTest, ADamagedTextEntryIsPassedOverWithANote) {
  struct Case {
    const char* file;
    PostDraft::Edited edited;
    std::size_t notes;
  };
  const Case cases[] = {
      {"[Post]\nUrl=u\nText.bluesky=свой\nText.telegram==\n",
       {{"bluesky", "свой"}, {"telegram", "="}},
       0},
      // No id, or one no service has: passed over, the rest read.
      {"[Post]\nUrl=u\nText.=x\nText.Blue Sky=y\nText.mastodon=z\n", {{"mastodon", "z"}}, 2},
      // Not a text at all: neither an edit nor a note.
      {"[Post]\nUrl=u\nTextbluesky=x\nText=y\n", {}, 0},
  };
  fs::create_directories(folder_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteBytes(names_.SettingsFile(), c.file);
    const PostDraftStore::Loaded loaded = store_.Load();
    EXPECT_EQ(loaded.draft.url, "u");
    EXPECT_EQ(loaded.draft.edited, c.edited);
    EXPECT_EQ(loaded.notes.size(), c.notes);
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
