// What the settings file keeps when it is not what the program wrote: damage
// in one section, a file that cannot be read, a file that is a symbolic link.
// Each test works in its own temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "profile/file_name_store.h"
#include "profile/settings_file.h"
#include "profile/user_name.h"
#include "support/app_error_of.h"
#include "support/test_environment.h"
#include "support/test_files.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::FolderEntries;
using test::ReadBytes;
using test::WriteBytes;

// The copies a save kept beside `file`, by their full paths.
std::vector<std::string> KeptCopies(const std::string& file) {
  const std::string prefix = fs::path(file).filename().string() + ".bak-";
  std::vector<std::string> copies;
  for (const std::string& name : FolderEntries(fs::path(file).parent_path()))
    if (name.starts_with(prefix)) copies.push_back((fs::path(file).parent_path() / name).string());
  return copies;
}

std::string SaveName(const std::string& folder, const std::string& name) {
  FileNameStore store(folder);
  std::string userName;
  return test::AppErrorOf([&] { SaveUserName(store, userName, name); }).value_or("saved");
}

// Damage in one section must neither hide the name nor, at the next save,
// take the sound sections with it; the damaged file is kept beside.
TEST(SettingsFileKeeping, DamageInAnotherSectionKeepsTheNameAndTheSoundSections) {
  const std::string sound = "# by hand\n[Keep]\nA=1\n";
  const std::string name = "[Name]\nValue=Иван\n";
  struct Case {
    const char* what;
    std::string content;
    std::string damagedSection;
  } cases[] = {
      {"a byte that is not UTF-8 in a comment", sound + "[Other]\n# \xff\nB=2\n" + name, "Other"},
      {"an entry given twice", sound + name + "[Other]\nB=1\nB=2\n", "Other"},
      {"a line without an equals sign", sound + "[Other]\nnot a setting\n" + name, "Other"},
      {"a header that is not UTF-8", sound + "[\xc8\xe2]\nB=1\n" + name, "\xc8\xe2"},
      {"a zero byte", sound + name + std::string("[Other]\nB=a\0b", 13), "Other"},
      {"lone CR line ends", "[Keep]\rA=1\r[Other]\rB\r[Name]\rValue=Иван\r", "Other"},
      {"CR LF line ends", "[Keep]\r\nA=1\r\n[Other]\r\nB\r\n[Name]\r\nValue=Иван\r\n", "Other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = test::MakeTempDir("other-section");
    const std::string file = folder + "/settings.ini";
    WriteBytes(file, c.content);

    const SettingsFile::Contents contents = SettingsFile(file).Load();
    EXPECT_EQ(contents.state(), SettingsFile::State::kDamaged);
    EXPECT_FALSE(contents.SectionIntact(c.damagedSection));
    EXPECT_TRUE(contents.SectionIntact("Name"));
    EXPECT_TRUE(contents.SectionIntact("Keep"));
    EXPECT_EQ(contents.Read("/Keep/A"), "1");

    testing::internal::CaptureStderr();
    FileNameStore store(folder);
    std::string userName;
    LoadUserName(store, userName);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(userName, "Иван");

    EXPECT_EQ(SaveName(folder, "Пётр"), "saved");
    const SettingsFile::Contents after = SettingsFile(file).Load();
    EXPECT_EQ(after.state(), SettingsFile::State::kRead);
    EXPECT_EQ(after.Read("/Keep/A"), "1");
    EXPECT_EQ(after.Read("/Name/Value"), "Пётр");
    const std::vector<std::string> copies = KeptCopies(file);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0]), c.content);

    // The repaired file needs no second copy.
    EXPECT_EQ(SaveName(folder, "Анна"), "saved");
    EXPECT_EQ(KeptCopies(file).size(), 1u);
  }
}

// A reader drops one byte order mark at the file's start. A file with two
// starts with an entry whose name begins with U+FEFF; after a save that entry
// leads the file, and without a mark of its own the next read would drop its
// first character: the entry renamed, or turned into a broken section header.
TEST(SettingsFileKeeping, AnEntryThatBeginsWithTheByteOrderMarkCharacterKeepsItsName) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string content;
    std::string path;
  } cases[] = {
      {"a plain name", mark + mark + "Key=1\n", "/" + mark + "Key"},
      {"a name that would read as a header", mark + mark + "[[Key=1\n", "/" + mark + "[[Key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = test::MakeTempDir("second-mark");
    const std::string file = folder + "/settings.ini";
    WriteBytes(file, c.content);
    ASSERT_EQ(SettingsFile(file).Load().Read(c.path), "1");

    EXPECT_EQ(SaveName(folder, "Пётр"), "saved");
    const SettingsFile::Contents after = SettingsFile(file).Load();
    EXPECT_EQ(after.state(), SettingsFile::State::kRead);
    EXPECT_EQ(after.Read(c.path), "1");
    EXPECT_EQ(after.Read("/Name/Value"), "Пётр");
    EXPECT_TRUE(KeptCopies(file).empty());
  }
}

TEST(SettingsFileKeeping, DamageInTheNameOrBeforeAnySectionStopsTheName) {
  const std::string cases[] = {
      "[Name]\nValue=Иван\nValue=Пётр\n[Keep]\nA=1\n",
      "[Keep]\nA=1\n[ Name ]\nValue=\xff\n",
      "\xff\n[Name]\nValue=Иван\n",
      "[Name\nValue=Иван\n",
      // wx would hold an entry written "!Value" fixed against every save,
      // and reads "\!" as "!".
      "[Name]\n !Value=Иван\n",
      "[Name]\n\\!Value=Иван\n",
  };
  for (const std::string& content : cases) {
    SCOPED_TRACE(content);
    const std::string folder = test::MakeTempDir("name-section");
    WriteBytes(folder + "/settings.ini", content);
    FileNameStore store(folder);
    EXPECT_THROW(store.ReadName(), AppError);
    EXPECT_FALSE(SettingsFile(folder + "/settings.ini").Load().SectionIntact("Name"));
    // A new name can still be saved over the damage, which stays in the copy.
    store.WriteName("Анна");
    EXPECT_EQ(store.ReadName(), "Анна");
  }
}

TEST(SettingsFileKeeping, AFileThatCannotBeReadIsKeptBeforeASaveOrNotReplaced) {
  const std::string folder = test::MakeTempDir("unreadable-save");
  const std::string file = folder + "/settings.ini";
  // A pipe cannot be read as a settings file, but it can be kept.
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(SaveName(folder, "Иван"), "saved");
  EXPECT_EQ(FileNameStore(folder).ReadName(), "Иван");
  std::vector<std::string> copies = KeptCopies(file);
  ASSERT_EQ(copies.size(), 1u);
  struct stat info;
  ASSERT_EQ(::lstat(copies[0].c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // A folder in the file's place cannot be kept under another name by a
  // link, so nothing is saved and nothing is touched.
  const std::string other = test::MakeTempDir("folder-save");
  fs::create_directory(other + "/settings.ini");
  WriteBytes(other + "/settings.ini/inside", "kept");
  EXPECT_EQ(SaveName(other, "Иван"), "Failed to set data for 'Value'");
  EXPECT_EQ(FolderEntries(other), std::vector<std::string>{"settings.ini"});
  EXPECT_EQ(ReadBytes(other + "/settings.ini/inside"), "kept");
}

TEST(SettingsFileKeeping, ASymbolicLinkIsWrittenThrough) {
  for (const test::FileLink& c : test::kFileLinks) {
    for (const bool targetExists : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (targetExists ? "" : ", to a file not there yet"));
      const std::string folder = test::MakeTempDir("link");
      const std::string elsewhere = test::MakeTempDir("link-target");
      const std::string file = folder + "/settings.ini";
      const std::string target = c.make(file, elsewhere);
      if (targetExists) WriteBytes(target, "[Keep]\nA=1\n[Name]\nValue=old\n");

      EXPECT_EQ(SaveName(folder, "Иван"), "saved");
      EXPECT_TRUE(fs::is_symlink(file));
      EXPECT_EQ(fs::canonical(file), fs::canonical(target));
      EXPECT_EQ(FileNameStore(folder).ReadName(), "Иван");
      const SettingsFile::Contents contents = SettingsFile(target).Load();
      EXPECT_EQ(contents.Read("/Name/Value"), "Иван");
      EXPECT_EQ(contents.Read("/Keep/A"),
                targetExists ? std::optional<std::string>("1") : std::nullopt);
      // No temporary file is left in either folder.
      for (const std::string& name : FolderEntries(folder)) EXPECT_EQ(name, "settings.ini");
      for (const std::string& name : FolderEntries(elsewhere))
        EXPECT_FALSE(name.starts_with(".")) << name;
    }
  }
}

TEST(SettingsFileKeeping, ALinkLoopIsNotReplaced) {
  const std::string folder = test::MakeTempDir("link-loop");
  const std::string file = folder + "/settings.ini";
  fs::create_symlink(file, file);
  EXPECT_EQ(SaveName(folder, "Иван"), "Failed to set data for 'Value'");
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"settings.ini"});
}

}  // namespace
}  // namespace quillbay
