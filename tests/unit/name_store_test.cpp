// The user's name on the real settings file: first start, saving, reading
// back after a fresh start, the file's layout, and every way the file or its
// folder can fail. Each test works in its own temporary folder.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "profile/file_name_store.h"
#include "profile/user_name.h"
#include "support/app_error_of.h"
#include "support/test_environment.h"
#include "support/test_files.h"
#include "support/test_text.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::AppErrorOf;
using test::FolderEntries;
using test::ReadBytes;
using test::ScopedEnv;
using test::WriteBytes;

// The four messages tell which step failed: opening or creating the folder, reading the file,
// making sense of its content, or writing it. The failure tests below compare with them exactly.
constexpr const char* kCreateKeyFailed = "Failed to create key Name";
constexpr const char* kGetDataFailed = "Failed to get data for 'Value'";
constexpr const char* kInvalidDataType = "Invalid data type for 'Value'";
constexpr const char* kSetDataFailed = "Failed to set data for 'Value'";

// ---- helpers --------------------------------------------------------------------

// What a fresh start of the program finds: a new store object on the folder.
std::string LoadedAtFreshStart(const std::string& folder) {
  FileNameStore store(folder);
  // A marker that no test stores, so a load that leaves the variable alone shows up in the
  // caller's comparison.
  std::string userName = "(not loaded)";
  const auto error = AppErrorOf([&] { LoadUserName(store, userName); });
  EXPECT_EQ(error, std::nullopt) << "loading from " << folder;
  return userName;
}

std::string SettingsPath(const std::string& folder) { return folder + "/settings.ini"; }

// The listing itself holds a descriptor open while it is counted. It adds the same to each count,
// so counts can be compared with each other but not taken as exact.
std::size_t OpenDescriptorCount() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// ---- first start and the configuration home -------------------------------------

TEST(NameStore, FirstStartCreatesTheFolderAndFindsNoName) {
  // The folder "config" does not exist yet, so the load has to create two levels.
  const std::string configHome = test::MakeTempDir("xdg") + "/config";
  ScopedEnv xdg("XDG_CONFIG_HOME", configHome.c_str());
  FileNameStore store;
  EXPECT_EQ(store.Folder(), configHome + "/Quillbay");
  EXPECT_EQ(store.SettingsFile(), configHome + "/Quillbay/settings.ini");

  // Starts with a text to show that a load without a stored name clears the variable.
  std::string userName = "left over";
  LoadUserName(store, userName);
  EXPECT_EQ(userName, "");
  ASSERT_TRUE(fs::is_directory(configHome + "/Quillbay"));
  // Like the registry key, the folder is created empty: the entry only
  // appears with the first save.
  EXPECT_TRUE(FolderEntries(configHome + "/Quillbay").empty());

  // A second start finds the folder there and still no name.
  LoadUserName(store, userName);
  EXPECT_EQ(userName, "");
}

TEST(NameStore, DefaultFolderFollowsTheXdgRules) {
  const std::string home = test::MakeTempDir("home");
  const struct passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  // Copied at once, because a later account lookup may overwrite the record getpwuid points to.
  const std::string accountHome = account->pw_dir;
  // Unset and empty are separate cases with the same outcome: each falls through to the next
  // choice, from XDG_CONFIG_HOME to HOME to the account's folder.
  struct Case {
    const char* what;
    std::optional<std::string> configHome;  // nullopt: unset
    std::optional<std::string> home;
    std::string expected;
  } cases[] = {
      {"absolute configuration home", "/somewhere/conf", home, "/somewhere/conf/Quillbay"},
      {"empty configuration home", "", home, home + "/.config/Quillbay"},
      {"unset configuration home", std::nullopt, home, home + "/.config/Quillbay"},
      {"relative configuration home is ignored", "relative/conf", home, home + "/.config/Quillbay"},
      {"no HOME: the account's home", std::nullopt, std::nullopt,
       accountHome + "/.config/Quillbay"},
      {"empty HOME: the account's home", "", "", accountHome + "/.config/Quillbay"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A null pointer stands for an unset variable, an empty text for one that is set to nothing.
    ScopedEnv xdg("XDG_CONFIG_HOME", c.configHome ? c.configHome->c_str() : nullptr);
    ScopedEnv home_env("HOME", c.home ? c.home->c_str() : nullptr);
    EXPECT_EQ(FileNameStore::DefaultFolder(), c.expected);
    // A store made without a folder has to agree with the static function.
    EXPECT_EQ(FileNameStore().Folder(), c.expected);
  }
}

// ---- saving and reading back -----------------------------------------------------

TEST(NameStore, AnEmptyNameIsStoredAndReadsAsNoName) {
  struct Case {
    const char* what;
    std::optional<std::string> savedBefore;
  } cases[] = {{"first save", std::nullopt}, {"over a stored name", "Анна"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = test::MakeTempDir("empty-name");
    FileNameStore store(folder);
    std::string userName;
    // The first round skips this save, so the empty name is once the file's first entry and once
    // replaces "Анна".
    if (c.savedBefore) SaveUserName(store, userName, *c.savedBefore);
    SaveUserName(store, userName, "");
    EXPECT_EQ(userName, "");
    // The entry is there, holding an empty text, as the registry value would.
    EXPECT_EQ(ReadBytes(SettingsPath(folder)), "[Name]\nValue=\n");
    EXPECT_EQ(LoadedAtFreshStart(folder), "");
  }
}

TEST(NameStore, AwkwardNamesSurviveAFreshStartExactly) {
  // Each part is four characters, a two-byte letter, a backslash, a quote and a blank, so the name
  // comes to 2000 bytes with something to escape or keep in every part.
  const std::string longName = [] {
    std::string name;
    for (int i = 0; i < 400; ++i) name += "Щ\\\" ";
    return name;
  }();
  // Each name holds something a settings file could lose or misread: outer blanks, quotes, comment
  // signs, section brackets, backslashes, line ends, or text that looks like a variable. The one
  // with "Value=injected" would add a section and a second entry if its line ends were written as
  // they are.
  const std::string names[] = {
      "Иван Петров",
      " leading blank",
      "trailing blank ",
      "  both  ",
      "   ",
      "\tleading tab",
      "inner\ttab",
      "trailing tab\t",
      "\"quoted\"",
      "\"",
      "\" x \"",
      "a\"b",
      "ends with quote\"",
      "x=y",
      "=starts with equals",
      "#not a comment",
      ";not a comment",
      "[Name]",
      "[",
      "]",
      "a]b[",
      "back\\slash",
      "ends with backslash\\",
      "\\",
      "\\\\",
      "\\n is not a line end",
      "\\\"",
      "two\nlines",
      "\r\ncrlf\r\n",
      "Value=other\n[Name]\nValue=injected",
      "$HOME",
      "${HOME}",
      "%USERPROFILE%",
      "!immutable",
      "\x0b"
      "vertical tab",
      "\xc2\xa0no-break space first",
      "\xe2\x80\x83"
      "em space first",
      "\xe3\x80\x80"
      "ideographic space first",
      "эмодзи \xf0\x9f\x98\x80",
      longName,
  };
  // One folder serves all the names, so leftovers of a long or awkward name would show in the next
  // round.
  const std::string folder = test::MakeTempDir("round-trip");
  std::string userName;
  for (const std::string& name : names) {
    SCOPED_TRACE("name [" + name + "]");
    // Each save goes over the one before, through its own store object.
    FileNameStore writer(folder);
    SaveUserName(writer, userName, name);
    EXPECT_EQ(userName, name);
    EXPECT_EQ(LoadedAtFreshStart(folder), name);
    // Reads through the store alone as well, without LoadUserName in between.
    EXPECT_EQ(FileNameStore(folder).ReadName(), name);
    // Nothing but the settings file is left behind by a save.
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"settings.ini"});
  }
}

// wx decides by the character classes of the locale whether a leading
// character is a blank; the window build runs in the user's UTF-8 locale, a
// tool or a test may run in "C". The name must not depend on that.
TEST(NameStore, LeadingUnicodeSpacesDoNotDependOnTheLocale) {
  // Kept as a string, because the next setlocale call may overwrite the text the pointer leads to.
  const std::string original = std::setlocale(LC_ALL, nullptr);
  // Trying the locale also switches to it, so the line after puts the old one back before the
  // loop.
  if (!std::setlocale(LC_ALL, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  std::setlocale(LC_ALL, original.c_str());
  // The literals are split because a hex escape takes every hex digit that follows: \x83 directly
  // before "em" would swallow the e.
  const std::string names[] = {
      "\xe2\x80\x83"
      "em space first",
      "\xe3\x80\x80"
      "ideographic space first"};
  struct Case {
    const char* writeLocale;
    const char* readLocale;
  } cases[] = {{"C", "C.UTF-8"}, {"C.UTF-8", "C"}, {"C.UTF-8", "C.UTF-8"}};
  // Covers writing and reading under different locales in both directions, and both under UTF-8.
  for (const auto& c : cases) {
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string("written under ") + c.writeLocale + ", read under " + c.readLocale +
                   ": [" + name + "]");
      const std::string folder = test::MakeTempDir("locale");
      std::setlocale(LC_ALL, c.writeLocale);
      FileNameStore(folder).WriteName(name);
      std::setlocale(LC_ALL, c.readLocale);
      const std::string read = FileNameStore(folder).ReadName();
      // Put back before the check, so that neither the test's own output nor later tests run under
      // the changed locale.
      std::setlocale(LC_ALL, original.c_str());
      EXPECT_EQ(read, name);
    }
  }
}

// The exact bytes matter, since people may edit the file and files already saved have to stay
// readable. A plain name is written bare, outer blanks bring quotes around the value, and a
// backslash, tab or line end becomes a two-character escape.
TEST(NameStore, TheFileLooksAsDocumented) {
  struct Case {
    std::string name;
    std::string file;
  } cases[] = {
      {"Иван Петров", "[Name]\nValue=Иван Петров\n"},
      {" Иван ", "[Name]\nValue=\" Иван \"\n"},
      {"C:\\temp\tx\ny", "[Name]\nValue=C:\\\\temp\\tx\\ny\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = test::MakeTempDir("layout");
    FileNameStore(folder).WriteName(c.name);
    EXPECT_EQ(ReadBytes(SettingsPath(folder)), c.file);
  }
}

TEST(NameStore, ReadsFilesWrittenByHand) {
  // An empty expected text means that the file is sound but holds no name, which is not an error.
  // Entries called Value outside the exact section [Name] do not count.
  struct Case {
    const char* what;
    std::string content;
    std::string expected;
  } cases[] = {
      {"byte order mark", "\xEF\xBB\xBF[Name]\nValue=Ольга\n", "Ольга"},
      {"Windows line ends", "[Name]\r\nValue=Ольга\r\n", "Ольга"},
      {"no final line end", "[Name]\nValue=Ольга", "Ольга"},
      {"blanks around the equals sign", "[Name]\n  Value  =  Ольга\n", "Ольга"},
      {"comments and blank lines", "# mine\n\n; too\n[Name]\n# here\nValue=Ольга\n", "Ольга"},
      {"other sections around", "[A]\nValue=no\n[Name]\nValue=Ольга\n[B]\nValue=no\n", "Ольга"},
      {"other entries in the section", "[Name]\nFirst=no\nValue=Ольга\nLast=no\n", "Ольга"},
      {"names match regardless of case, as in the registry", "[NAME]\nvalue=Ольга\n", "Ольга"},
      {"empty file", "", ""},
      {"comment only", "# nothing yet\n", ""},
      {"section without the entry", "[Name]\nOther=x\n", ""},
      {"entry outside the section", "Value=x\n", ""},
      {"entry in another section", "[Other]\nValue=x\n", ""},
      {"entry in a deeper section", "[Name/Deeper]\nValue=x\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = test::MakeTempDir("by-hand");
    WriteBytes(SettingsPath(folder), c.content);
    // Not empty, so that the cases expecting no name prove the variable was cleared.
    std::string userName = "old";
    // Captures from before the store is made, so a complaint from any step, even the constructor,
    // would be seen.
    testing::internal::CaptureStderr();
    FileNameStore store(folder);
    const auto error = AppErrorOf([&] { LoadUserName(store, userName); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(userName, c.expected);
  }
}

TEST(NameStore, ASaveKeepsTheRestOfTheFile) {
  const std::string folder = test::MakeTempDir("keep");
  WriteBytes(SettingsPath(folder),
             "# written by hand\n[Other]\nKey=1\n[Name]\nValue=old\nExtra=2\n");
  std::string userName = "old";
  FileNameStore store(folder);
  SaveUserName(store, userName, "Новое имя");
  const std::string content = ReadBytes(SettingsPath(folder));
  // Looks for pieces and not for the whole file, so the place of each line is left open. Key=1 is
  // checked together with its section header, because it must not move to another section.
  for (const char* line :
       {"# written by hand\n", "[Other]\nKey=1\n", "Extra=2\n", "Value=Новое имя\n"})
    EXPECT_NE(content.find(line), std::string::npos) << "missing " << line << " in:\n" << content;
  // None of the other lines contains "old", so finding it would mean that the former value was
  // still there.
  EXPECT_EQ(content.find("old"), std::string::npos) << content;
  EXPECT_EQ(LoadedAtFreshStart(folder), "Новое имя");
}

TEST(NameStore, TextAfterAZeroCharacterIsNotStored) {
  // The registry keeps zero-terminated strings; so does this store.
  const std::string folder = test::MakeTempDir("zero");
  // The length is given because a plain literal would end at the zero. The 16 bytes are 4 for
  // "Ян", the zero, a blank and 10 for "хвост".
  FileNameStore(folder).WriteName(std::string("Ян\0 хвост", 16));
  EXPECT_EQ(ReadBytes(SettingsPath(folder)), "[Name]\nValue=Ян\n");
  EXPECT_EQ(FileNameStore(folder).ReadName(), "Ян");
}

TEST(NameStore, ReleasesTheFileAfterEachUse) {
  const std::string folder = test::MakeTempDir("release");
  // Taken before the store exists. The steps after it cover a missing file, a save, a good file, a
  // damaged one and a failed write, so a descriptor kept on any of these paths raises the second
  // count.
  const std::size_t before = OpenDescriptorCount();
  std::string userName;
  FileNameStore store(folder);
  LoadUserName(store, userName);
  SaveUserName(store, userName, "Пётр");
  LoadUserName(store, userName);
  // An unclosed header makes the next load fail after the file has been opened, the path on which
  // a forgotten close is easy to miss.
  WriteBytes(SettingsPath(folder), "[Name\n");
  EXPECT_NE(AppErrorOf([&] { LoadUserName(store, userName); }), std::nullopt);
  FileNameStore unwritable("/proc/self");
  EXPECT_NE(AppErrorOf([&] { SaveUserName(unwritable, userName, "x"); }), std::nullopt);
  EXPECT_EQ(OpenDescriptorCount(), before);
}

// ---- failures -------------------------------------------------------------------

TEST(NameStoreFailure, AFileThatCannotBeReadLeavesTheNameEmpty) {
  struct Case {
    const char* what;
    // Puts the obstacle at the path where the settings file would be.
    std::function<void(const std::string& file)> make;
  } cases[] = {
      {"a folder in the file's place",
       [](const std::string& file) {
         // The file inside makes the folder non-empty, so it cannot simply be removed to make way.
         fs::create_directory(file);
         WriteBytes(file + "/inside", "x");
       }},
      {"a symbolic link loop", [](const std::string& file) { fs::create_symlink(file, file); }},
      {"a pipe, which must not block the start",
       [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
      // Reading /proc/self/mem at offset 0 fails with an I/O error, even for
      // root: a file that opens but cannot be read.
      {"an input/output error",
       [](const std::string& file) { fs::create_symlink("/proc/self/mem", file); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = test::MakeTempDir("unreadable");
    c.make(SettingsPath(folder));
    FileNameStore store(folder);
    std::string userName = "old";
    // The folder itself opens well, so the error has to be the one for reading. A pipe without a
    // writer would hold up an ordinary open for reading forever, and the test would hang here.
    EXPECT_EQ(AppErrorOf([&] { LoadUserName(store, userName); }), kGetDataFailed);
    // The old name must not stay on show after a failed load.
    EXPECT_EQ(userName, "");
  }
}

TEST(NameStoreFailure, ADamagedFileIsReportedAndASaveRepairsIt) {
  // The first cases break UTF-8. In the Windows-1251 text, \xc8 opens a two-byte sequence, but
  // \xe2 cannot continue it. The later ones are valid text that breaks the layout. The entry given
  // twice is damage too, since either name could be meant.
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"invalid byte", "[Name]\nValue=\xff\n"},
      {"cut-off sequence", "[Name]\nValue=\xd0\n"},
      {"overlong form", "[Name]\nValue=\xc0\xaf\n"},
      {"UTF-16 surrogate", "[Name]\nValue=\xed\xa0\x80\n"},
      {"beyond U+10FFFF", "[Name]\nValue=\xf4\x90\x80\x80\n"},
      {"Windows-1251 text", "[Name]\nValue=\xc8\xe2\xe0\xed\n"},
      {"zero byte", std::string("[Name]\nValue=a\0b\n", 17)},
      {"zero bytes only", std::string(64, '\0')},
      {"a line without an equals sign", "[Name]\nValue=Иван\nthis is not a setting\n"},
      {"an unclosed section header", "[Name\nValue=Иван\n"},
      {"text after a section header", "[Name] here\nValue=Иван\n"},
      {"the entry twice", "[Name]\nValue=Иван\nValue=Пётр\n"},
      {"a trailing backslash", "[Name]\nValue=Иван\\\n"},
      {"an entry without a name", "[Name]\n=Иван\n"},
      {"a stray quote", "[Name]\nValue=\"Иван\"x\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = test::MakeTempDir("damaged");
    WriteBytes(SettingsPath(folder), c.content);
    FileNameStore store(folder);
    // Differs from the empty name expected after the failed load.
    std::string userName = "old";
    // Reported through the error, and through nothing else: wx's own
    // complaints would pop up boxes of their own in the window build.
    testing::internal::CaptureStderr();
    const auto error = AppErrorOf([&] { LoadUserName(store, userName); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error, kInvalidDataType);
    EXPECT_EQ(userName, "");

    // The same store object goes on after the error and has to repair the file without a word on
    // stderr.
    testing::internal::CaptureStderr();
    SaveUserName(store, userName, "Новое");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(userName, "Новое");
    // The repaired file starts afresh: nothing of the damaged content is carried over, not even
    // its readable lines.
    EXPECT_EQ(ReadBytes(SettingsPath(folder)), "[Name]\nValue=Новое\n");
    EXPECT_EQ(LoadedAtFreshStart(folder), "Новое");
    // What could not be read is kept beside, byte for byte.
    const std::vector<std::string> entries = FolderEntries(folder);
    // An ASSERT, because the lines below index the second entry. They count on the settings file
    // being listed before its longer-named backup.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[1].starts_with("settings.ini.bak-")) << entries[1];
    EXPECT_EQ(ReadBytes(folder + "/" + entries[1]), c.content);
  }
}

TEST(NameStoreFailure, AFolderThatCannotBeWrittenKeepsTheOldName) {
  // A folder of the process table: it exists, but nothing can be created in
  // it, not even by root.
  FileNameStore store("/proc/self");
  // The caller's variable may change only once the write has succeeded, so the old name has to be
  // there still.
  std::string userName = "old";
  EXPECT_EQ(AppErrorOf([&] { SaveUserName(store, userName, "new"); }), kSetDataFailed);
  EXPECT_EQ(userName, "old");
}

TEST(NameStoreFailure, AFolderRemovedAfterItWasOpenedIsNotRecreatedByTheWrite) {
  const std::string folder = test::MakeTempDir("gone") + "/Quillbay";
  FileNameStore store(folder);
  // Creates the folder, so that its absence later is due to the removal alone.
  store.OpenKey();
  // This removes a folder only when it is empty, which holds as nothing has been saved yet.
  fs::remove(folder);
  // Calls the store directly. SaveUserName would open the folder first and so create it again.
  EXPECT_EQ(AppErrorOf([&] { store.WriteName("new"); }), kSetDataFailed);
  EXPECT_FALSE(fs::exists(folder));
}

TEST(NameStoreFailure, AFullDiskDuringASaveKeepsTheStoredName) {
  const std::string folder = test::MakeTempDir("full");
  FileNameStore store(folder);
  std::string userName;
  SaveUserName(store, userName, "Старое");
  // The exact bytes to compare with after the failed save.
  const std::string before = ReadBytes(SettingsPath(folder));

  // A file size limit makes every write past a few bytes fail as a full disk
  // would (EFBIG in place of ENOSPC); it binds root too.
  struct rlimit oldLimit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  // A copy, so the hard limit keeps its value. Just the soft one is lowered, and that can be
  // raised again without special rights.
  struct rlimit small = oldLimit;
  small.rlim_cur = 8;
  // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write returns an error instead, so this has to come before the limit is set.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later, because a test log written to a file would run into the
  // limit as well.
  const auto error = AppErrorOf([&] { SaveUserName(store, userName, std::string(200, 'x')); });
  // The limit goes first and the signal handler second. The other way round, a write in between
  // could end the process.
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(error, kSetDataFailed);
  EXPECT_EQ(userName, "Старое");
  EXPECT_EQ(ReadBytes(SettingsPath(folder)), before);
  // The partly written data must not stay behind as a second file.
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"settings.ini"});
  EXPECT_EQ(LoadedAtFreshStart(folder), "Старое");
}

TEST(NameStoreFailure, AFailedReplaceLeavesNoTemporaryFile) {
  // The temporary file is written, but cannot be renamed over a folder.
  const std::string folder = test::MakeTempDir("replace");
  fs::create_directory(SettingsPath(folder));
  // Gives the folder some content, so the check at the end can tell that it was not emptied or
  // replaced.
  WriteBytes(SettingsPath(folder) + "/inside", "kept");
  FileNameStore store(folder);
  std::string userName = "old";
  EXPECT_EQ(AppErrorOf([&] { SaveUserName(store, userName, "new"); }), kSetDataFailed);
  EXPECT_EQ(userName, "old");
  // The folder in the settings file's place is the sole entry, so the temporary file is gone.
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"settings.ini"});
  EXPECT_EQ(ReadBytes(SettingsPath(folder) + "/inside"), "kept");
}

TEST(NameStoreFailure, ANameThatIsNotUtf8IsNotWritten) {
  const std::string folder = test::MakeTempDir("bad-text");
  FileNameStore store(folder);
  std::string userName;
  SaveUserName(store, userName, "Старое");
  const std::string before = ReadBytes(SettingsPath(folder));
  // "Иван" in Windows-1251. Written as it is, it would make a file that the next load reports as
  // damaged, so the save has to refuse it beforehand.
  EXPECT_EQ(AppErrorOf([&] { SaveUserName(store, userName, "\xc8\xe2\xe0\xed"); }), kSetDataFailed);
  EXPECT_EQ(userName, "Старое");
  // The refusal comes before the file is touched, so its bytes stay the same.
  EXPECT_EQ(ReadBytes(SettingsPath(folder)), before);
}

TEST(NameStoreFailure, AFolderThatCannotBeCreatedIsReported) {
  const std::string scratch = test::MakeTempDir("no-folder");
  // Two obstacles: a file where a parent folder is needed, and a file that has the folder's own
  // name.
  WriteBytes(scratch + "/plain-file", "not a folder");
  WriteBytes(scratch + "/Quillbay", "a file in the folder's place");
  struct Case {
    const char* what;
    std::string folder;
  } cases[] = {
      {"the configuration home is a regular file", scratch + "/plain-file/Quillbay"},
      {"a regular file in the folder's place", scratch + "/Quillbay"},
      {"a folder where nothing can be created", "/proc/self/Quillbay"},
      {"no home folder at all", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Making the store does not fail even for an impossible folder. The error comes with the first
    // load or save.
    FileNameStore store(c.folder);
    std::string userName = "old";
    EXPECT_EQ(AppErrorOf([&] { LoadUserName(store, userName); }), kCreateKeyFailed);
    EXPECT_EQ(userName, "");
    // Set again because the failed load has just cleared it. A failed load empties the name, while
    // a failed save keeps it.
    userName = "old";
    EXPECT_EQ(AppErrorOf([&] { SaveUserName(store, userName, "new"); }), kCreateKeyFailed);
    EXPECT_EQ(userName, "old");
    // The reads and writes of a store without a folder fail too, never
    // touching a file relative to the working folder.
    if (c.folder.empty()) {
      EXPECT_EQ(AppErrorOf([&] { store.ReadName(); }), kGetDataFailed);
      EXPECT_EQ(AppErrorOf([&] { store.WriteName("new"); }), kSetDataFailed);
    }
  }
  // The files in the way must not be deleted or overwritten to make room for the folder.
  EXPECT_EQ(ReadBytes(scratch + "/Quillbay"), "a file in the folder's place");
  EXPECT_EQ(ReadBytes(scratch + "/plain-file"), "not a folder");
}

TEST(NameStoreFailure, FirstStartWithAConfigurationHomeThatIsAFile) {
  const std::string scratch = test::MakeTempDir("xdg-file");
  WriteBytes(scratch + "/config", "");
  // Goes through the environment and the default constructor, as a real start does, where the
  // cases above name the folder directly.
  ScopedEnv xdg("XDG_CONFIG_HOME", (scratch + "/config").c_str());
  FileNameStore store;
  std::string userName = "old";
  EXPECT_EQ(AppErrorOf([&] { LoadUserName(store, userName); }), kCreateKeyFailed);
  EXPECT_EQ(userName, "");
}

}  // namespace
}  // namespace quillbay
