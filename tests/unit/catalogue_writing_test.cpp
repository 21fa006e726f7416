// Adding a taught service to the user's services file: the entry's text, its
// id, and a file whose every other byte stays as it was, or that is kept
// aside first when the program cannot read it. Each test works in its own
// temporary folder.
#include "services/catalogue_writing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "common/json_places.h"
#include "services/catalogue_reading.h"
#include "support/test_environment.h"
#include "support/test_files.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::FolderEntries;
using test::ReadBytes;
using test::WriteBytes;

// Gathers the fields into one tuple of copies, so that two services can be compared in a single
// EXPECT_EQ. Only what is listed here is compared: a field added to CatalogueService stays
// unchecked in these tests until it is added to the tuple too.
auto Fields(const CatalogueService& s) {
  return std::tuple(s.id, s.name, s.colour, s.address, s.text, s.htmlText, s.counted, s.limit,
                    s.addressLength, s.addPage, s.recognise, s.selectors.url, s.selectors.title,
                    s.selectors.description, s.selectors.tags, s.tagStyle);
}

// A service as the teaching makes it, with the characters that need care in
// JSON and in a scan for brackets.
CatalogueService Taught(const std::string& id = "blog-example") {
  // A form service: the address, which belongs to share services, is left alone, and so are the
  // texts and limits. What is not set here must come back from the reader at its default for
  // Fields to match.
  CatalogueService service;
  service.id = id;
  service.name = "Блог \"Квадрат]\" \\ 1";
  // The add page has a query and the recognised address does not, so the two cannot be mistaken
  // for one another when read back.
  service.addPage = "https://blog.example/new?from=menu";
  service.recognise = "https://blog.example/new";
  // In the order url, title, description, tags.
  service.selectors = {"#link", "input[name=\"title\"]", "div.editor > textarea:nth-of-type(2)",
                       "[data-role='tags]']"};
  service.tagStyle = TagStyle::kHashtags;
  return service;
}

// The entry's text as it stands in a file: every line after the first begun
// by `nl` and `indent`.
std::string EntryIn(const CatalogueService& service, const std::string& indent,
                    const std::string& nl) {
  // The first line gets no indent, because the caller has already placed it. With an indent of
  // four blanks and CR LF line ends, "{", a line feed and two blanks become "{", CR LF and six
  // blanks. Other bytes are copied one by one, which leaves the Cyrillic in the name whole.
  std::string text;
  for (const char c : FormServiceEntryText(service))
    text += c == '\n' ? nl + indent : std::string(1, c);
  return text;
}

// The mask removes the file's type and keeps the permission bits, so a plain file with st_mode
// 0100640 gives 0640. stat() follows a symbolic link, so for a link this is the mode of its
// target.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Names only, without the folder. They are found by prefix, so a copy with an unexpected ending is
// still counted.
std::vector<std::string> Backups(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : FolderEntries(folder))
    if (name.starts_with("services.json.bak-")) names.push_back(name);
  return names;
}

// Compares the text whole, since people edit this file by hand and the order of keys and the
// indentation are part of what is promised.
TEST(CatalogueWriting, EntryTextIsTheFilesLayout) {
  CatalogueService service = Taught();
  // A selector with no value gets no key of its own, rather than a key with an empty text.
  service.selectors.title.clear();
  EXPECT_EQ(FormServiceEntryText(service),
            "{\n"
            "  \"id\": \"blog-example\",\n"
            "  \"name\": \"Блог \\\"Квадрат]\\\" \\\\ 1\",\n"
            "  \"form\": {\n"
            "    \"addPage\": \"https://blog.example/new?from=menu\",\n"
            "    \"recognise\": \"https://blog.example/new\",\n"
            "    \"url\": \"#link\",\n"
            "    \"description\": \"div.editor > textarea:nth-of-type(2)\",\n"
            "    \"tags\": \"[data-role='tags]']\",\n"
            "    \"tagStyle\": \"hashtags\"\n"
            "  }\n"
            "}");
  // The smallest form: one selector. The recognised address is left out when empty, and so is the
  // tag style when it is kAsTyped.
  service.selectors = {"", "#t", "", ""};
  service.recognise.clear();
  service.tagStyle = TagStyle::kAsTyped;
  // The second argument is added to every line but the first: the keys move from 2 to 6 blanks,
  // those inside "form" from 4 to 8, and the closing brace from 0 to 4. The first line is left for
  // the caller to place.
  EXPECT_EQ(FormServiceEntryText(service, 4),
            "{\n"
            "      \"id\": \"blog-example\",\n"
            "      \"name\": \"Блог \\\"Квадрат]\\\" \\\\ 1\",\n"
            "      \"form\": {\n"
            "        \"addPage\": \"https://blog.example/new?from=menu\",\n"
            "        \"title\": \"#t\"\n"
            "      }\n"
            "    }");
}

// Whatever the entry holds, the reader gives it back as it was taught.
TEST(CatalogueWriting, EntryTextReadsBackAsTheService) {
  const TagStyle styles[] = {TagStyle::kAsTyped, TagStyle::kCommas, TagStyle::kWords,
                             TagStyle::kJoined, TagStyle::kHashtags};
  // Whole and partial sets, as any of the four may be missing as long as one is there. They hold
  // quotes and backslashes, and the last has a tab and a control character, which JSON does not
  // allow in a string unless escaped.
  const FormSelectors selectorSets[] = {
      {"#link", "input[name=\"title\"]", "textarea\\:body", "[data-x='\\'']"},
      {"", "#title", "", ""},
      {"", "", "", "input.tags"},
      {"#u\t\x01", "", "#d", ""},
  };
  // Five styles, four sets of selectors and two ways with the recognised address: 40 entries, each
  // written and read back.
  for (const TagStyle style : styles) {
    for (const FormSelectors& selectors : selectorSets) {
      for (const bool ownRecognise : {true, false}) {
        CatalogueService service = Taught();
        service.tagStyle = style;
        service.selectors = selectors;
        if (!ownRecognise) service.recognise.clear();
        const std::string text = FormServiceEntryText(service, 2);
        SCOPED_TRACE(text);
        const CatalogueReading reading =
            ReadServiceCatalogue("{\"services\": [\n  " + text + "\n]}", "f.json");
        ASSERT_FALSE(reading.failure);
        // A service with a note may still have been taken, as with an unknown key, so the notes
        // are checked too: the writer must not use a key the reader does not know.
        EXPECT_TRUE(reading.notes.empty());
        ASSERT_EQ(reading.services.size(), 1u);
        CatalogueService expected = service;
        // The one permitted difference. An entry written without "recognise" is read with its add
        // page in that field.
        if (!ownRecognise) expected.recognise = service.addPage;
        EXPECT_EQ(Fields(reading.services[0]), Fields(expected));
      }
    }
  }
}

TEST(CatalogueWriting, NewIdsComeFromTheHost) {
  // Longer than an id may be, so it is cut to 32 characters, ending in "some-bl". When that is
  // taken, the number has to fit as well: the name is cut to 30 characters and "-2" added, which
  // gives the double hyphen in "some--2".
  const std::string longHost = "a-very-long-host-name.of-some-blog.example";
  struct Case {
    std::string host;
    // Ids in use already. The ids of the thirteen services count as taken without being listed, so
    // "memori" becomes "memori-2", and "NEWS2" with "news2-2" listed becomes "news2-3".
    std::vector<std::string> taken;
    std::string id;
  } cases[] = {
      {"blog.example", {}, "blog-example"},
      {"WWW.Blog.Example", {}, "blog-example"},
      {"www.", {}, "service"},
      {"", {}, "service"},
      {"wwwx.example", {}, "wwwx-example"},
      {"sub.www.example", {}, "sub-www-example"},
      {"my_site-1.example:8080", {}, "my_site-1-example-8080"},
      {"блог.рф", {}, "-------"},
      {"xn--90ae.example", {}, "xn--90ae-example"},
      {longHost, {}, "a-very-long-host-name-of-some-bl"},
      {"blog.example", {"blog-example"}, "blog-example-2"},
      {"blog.example", {"blog-example", "blog-example-2", "other"}, "blog-example-3"},
      {"www.", {"service"}, "service-2"},
      {longHost, {"a-very-long-host-name-of-some-bl"}, "a-very-long-host-name-of-some--2"},
      {longHost,
       {"a-very-long-host-name-of-some-bl", "a-very-long-host-name-of-some--2"},
       "a-very-long-host-name-of-some--3"},
      // The thirteen keep their ids; other services may take their hosts.
      {"memori", {}, "memori-2"},
      {"NEWS2", {"news2-2"}, "news2-3"},
      {"www.memori.ru", {}, "memori-ru"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    const std::string id = NewServiceId(c.host, c.taken);
    EXPECT_EQ(id, c.id);
    // The reader refuses an id of more than 32 characters, so a longer one would make a service
    // that could not be saved.
    EXPECT_LE(id.size(), 32u);
  }
}

TEST(CatalogueWriting, FindsTheTopObjectsMembersByName) {
  using Strings = std::vector<std::string>;
  using Items = std::vector<Strings>;
  struct Case {
    const char* what;
    // A std::string with a length, not a C string, because one case has a zero byte in it. There
    // the 21 counts the text up to and including the "x" behind the zero.
    std::string text;
    // Each member's value as its text, and its items; nullopt: not an object.
    std::optional<Items> items;
  } cases[] = {
      {"items with brackets and quotes in strings",
       R"({"services": ["]", {"a": "\"]}"}, [1, [2]], "\\"]})",
       Items{Strings{"\"]\"", R"({"a": "\"]}"})", "[1, [2]]", R"("\\")"}}},
      {"an escaped name", R"({"\u0073ervices": [1], "services2": [2]})", Items{Strings{"1"}}},
      {"twice", "{\"services\": [], \"x\": 1, \"services\" :\n[ true ]}",
       Items{Strings{}, Strings{"true"}}},
      {"not a list", R"({"services": {"a": [1]}})", Items{Strings{}}},
      {"not there", R"({"a": "services"})", Items{}},
      {"no object", "[]", std::nullopt},
      {"cut short", R"({"services": [1, )", std::nullopt},
      {"an unclosed string", R"({"services": ["]})", std::nullopt},
      {"brackets that do not match", R"({"services": [{]}]})", std::nullopt},
      {"a missing comma", R"({"services": [1 2]})", std::nullopt},
      {"text after the object", R"({"services": []} x)", std::nullopt},
      {"text after a zero byte", std::string("{\"services\": [1]} \0 x", 21), Items{Strings{"1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Three results have to be told apart: nullopt when the text is not one whole object, an empty
    // list when the object lacks the name, and one member for each time the name is given.
    const auto members = FindTopMembers(c.text, "services");
    ASSERT_EQ(members.has_value(), c.items.has_value());
    if (!members) continue;
    ASSERT_EQ(members->size(), c.items->size());
    for (std::size_t m = 0; m < members->size(); ++m) {
      std::vector<std::string> items;
      // The end is one past the last byte. In the case with the escaped name the item starts at
      // byte 19 and ends at 20, which gives the text "1".
      for (const JsonSpan& item : (*members)[m].items)
        items.push_back(c.text.substr(item.begin, item.end - item.begin));
      EXPECT_EQ(items, (*c.items)[m]);
      // The value's span takes in its closing bracket. A member that is no list has no items, just
      // like an empty list, so isList is what separates them. The one such value in the table is
      // an object, hence the brace.
      EXPECT_EQ(c.text[(*members)[m].value.end - 1], (*members)[m].isList ? ']' : '}');
    }
  }
}

// The entry goes in after the last one with the file's own indentation and
// line ends; every byte before and after it is the original's.
TEST(CatalogueWriting, AddsTheEntryAndKeepsEveryOtherByte) {
  // A complete entry that the reader takes, used as what is already in the file.
  const std::string share =
      R"({"id": "pleroma", "name": "Pleroma", "share": "https://p.example/s?t={title}"})";
  struct Case {
    const char* what;
    std::string original;  // "‸" marks where the entry goes
    // Holds a comma if an entry stands before, then a line end and the indent. An empty list must
    // get no comma.
    std::string lead;      // before the entry
    std::string indent;    // of the entry's lines
    // Needed when the list was empty and closed on the same line: the bracket then moves to a line
    // of its own. `[]` indented by two blanks becomes "[", the entry, and "]" after a line end and
    // two blanks. Elsewhere the blanks already in the file do this, and nothing is added.
    std::string trail = {};
    std::string nl = "\n";
  } cases[] = {
      {"an empty list", "{\"services\": [‸]}", "\n  ", "  ", "\n"},
      {"an empty list with a blank", "{\"services\": [‸ ]}", "\n  ", "  ", "\n"},
      {"a new file's text", "{\n  \"services\": [‸]\n}\n", "\n    ", "    ", "\n  "},
      {"an empty list over two lines", "{\n  \"services\": [‸\n  ]\n}", "\n    ", "    "},
      {"entries on lines of their own",
       "{\n    \"services\": [\n        " + share +
           ",\n        {\"id\": \"b\", \"name\": \"Б\",\n         \"form\": {\"addPage\": "
           "\"https://b.example/\", \"url\": \"#u\"}}‸\n    ]\n}\n",
       ",\n        ", "        "},
      {"CR LF line ends", "{\r\n  \"services\": [\r\n    " + share + "‸\r\n  ]\r\n}\r\n",
       ",\r\n    ", "    ", "", "\r\n"},
      {"tabs", "{\n\t\"services\": [\n\t\t" + share + "‸\n\t]\n}\n", ",\n\t\t", "\t\t"},
      {"entries on one line", "{\"services\": [" + share + ", " + share + "‸]}", ",\n  ", "  "},
      {"entries the reader passes over, the last one too",
       "{\"services\": [\n  {\"id\": \"Bad Id\", \"name\": \"x\", \"share\": \"https://x/\"},\n"
       "  {\"id\": \"memori\", \"name\": \"m\", \"share\": \"https://m/\"},\n  " +
           share + ",\n  " + share + ",\n  42,\n  \"]\"‸\n]}",
       ",\n  ", "  "},
      {"keys before and after the list",
       "{\"version\": 2, \"services\": [\n  " + share +
           "‸\n],\n \"later\": {\"nested\": [1, {\"a\": \"]\"}], \"services\": \"not this\"}}",
       ",\n  ", "  "},
      {"quotes, backslashes and brackets in strings",
       "{\"note\": \"\\\"services\\\": [\", \"services\": [\n  {\"id\": \"q\", \"name\": "
       "\"\\\"]\\\\\", \"share\": \"https://q.example/?a={url}\", \"text\": \"\\\\\"}‸\n]}",
       ",\n  ", "  "},
      {"Cyrillic",
       "{\"сервисы\": \"ещё\", \"services\": [\n  {\"id\": \"r\", \"name\": \"Русский\", "
       "\"share\": \"https://r.example/?u={url}&t=Привет\"}‸\n]}",
       ",\n  ", "  "},
      {"nested objects",
       "{\"services\": [\n  {\"id\": \"n\", \"name\": \"N\", \"form\": {\"addPage\": "
       "\"https://n.example/\", \"url\": \"#u\", \"extra\": {\"a\": [{\"b\": \"]}\"}]}}}‸\n]}",
       ",\n  ", "  "},
      {"an escaped name and odd blanks",
       "\t{ \"\\u0073ervices\"  :\n\n[  " + share + "‸   \n\n ]  }\n\n", ",\n  ", "  "},
      {"a byte order mark", "\xEF\xBB\xBF{\"services\": [‸]}", "\n  ", "  ", "\n"},
      {"a zero byte after the object, where the reader stops",
       std::string("{\"services\": [‸]}\n\0 {\"services\": 1}", 37), "\n  ", "  ", "\n"},
  };
  // Three bytes long in UTF-8, so it is removed by its size and not as one character. The length
  // 37 given for the text with a zero byte includes these three.
  const std::string marker = "‸";
  const CatalogueService service = Taught();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t at = c.original.find(marker);
    ASSERT_NE(at, std::string::npos);
    const std::string original = c.original.substr(0, at) + c.original.substr(at + marker.size());
    // Built from the original by cutting at one point, so the comparison below covers the bytes on
    // both sides of the entry.
    const std::string expected = original.substr(0, at) + c.lead +
                                 EntryIn(service, c.indent, c.nl) + c.trail + original.substr(at);
    // What the reader made of the file beforehand, including its notes on bad entries. It is
    // compared with the reading after the insertion.
    const CatalogueReading before = ReadServiceCatalogue(original, "f.json");
    ASSERT_FALSE(before.failure) << original;

    // First on the text alone, with no file involved; the same text is then expected from
    // AddUserService on disk.
    const CatalogueInsertion insertion = InsertServiceEntry(original, service, "f.json");
    EXPECT_EQ(insertion.outcome, CatalogueInsertion::Outcome::kInserted) << insertion.error;
    EXPECT_EQ(insertion.text, expected);

    const std::string folder = test::MakeTempDir("add");
    const std::string file = folder + "/services.json";
    WriteBytes(file, original);
    // Not the 0644 that a new file gets, so a save that lost the file's mode would be noticed.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const CatalogueSave save = AddUserService(file, service);
    EXPECT_TRUE(save.saved) << save.error;
    EXPECT_EQ(save.error, "");
    // A copy is made when the file cannot be read as a catalogue. This one can, so none may
    // appear.
    EXPECT_EQ(save.backup, "");
    EXPECT_EQ(ReadBytes(file), expected);
    EXPECT_EQ(ModeOf(file), 0640u);
    // The services file alone: neither a copy nor a temporary file remains beside it.
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"services.json"});

    const CatalogueReading after = ReadServiceCatalogue(ReadBytes(file), "f.json");
    ASSERT_FALSE(after.failure);
    // One more than before shows that the reader accepts the new entry and still takes all the old
    // ones.
    ASSERT_EQ(after.services.size(), before.services.size() + 1);
    for (std::size_t i = 0; i < before.services.size(); ++i)
      EXPECT_EQ(Fields(after.services[i]), Fields(before.services[i]));
    EXPECT_EQ(Fields(after.services.back()), Fields(service));
    // The notes name entries by number. They stay the same because the new entry goes behind the
    // last one, even one the reader passes over, and so renumbers nothing.
    EXPECT_EQ(after.notes, before.notes);
  }
}

// The first call makes the file, the second adds to it. The second entry has to pick up the layout
// that the first left, so that a file built by the program alone stays even.
TEST(CatalogueWriting, TwoServicesTaughtOneAfterTheOtherFollowTheFirst) {
  const std::string folder = test::MakeTempDir("two");
  const std::string file = folder + "/services.json";
  ASSERT_TRUE(AddUserService(file, Taught("first")).saved);
  ASSERT_TRUE(AddUserService(file, Taught("second")).saved);
  EXPECT_EQ(ReadBytes(file), "{\n  \"services\": [\n    " + EntryIn(Taught("first"), "    ", "\n") +
                                 ",\n    " + EntryIn(Taught("second"), "    ", "\n") +
                                 "\n  ]\n}\n");
  EXPECT_EQ(IdsInUserFile(file), (std::vector<std::string>{"first", "second"}));
}

TEST(CatalogueWriting, AMissingFileAndItsFoldersAreMade) {
  // Two levels that do not exist yet, so making just the last folder would not be enough.
  const std::string folder = test::MakeTempDir("missing") + "/config/Quillbay";
  const std::string file = folder + "/services.json";
  const CatalogueSave save = AddUserService(file, Taught());
  ASSERT_TRUE(save.saved) << save.error;
  EXPECT_EQ(save.backup, "");
  EXPECT_EQ(ReadBytes(file),
            "{\n  \"services\": [\n    " + EntryIn(Taught(), "    ", "\n") + "\n  ]\n}\n");
  // With no earlier file to take the mode from, the new one is readable by all and writable by its
  // owner.
  EXPECT_EQ(ModeOf(file), 0644u);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"services.json"});
  const CatalogueReading reading = LoadServiceCatalogues(file);
  EXPECT_FALSE(reading.failure);
  // The user's new services come after the shipped ones, so the taught one is last.
  EXPECT_EQ(Fields(reading.services.back()), Fields(Taught()));
}

// A file the program cannot read is kept byte for byte beside it, with its
// mode, and a file with the new entry alone takes its place.
TEST(CatalogueWriting, AFileThatIsNoCatalogueIsKeptAndReplaced) {
  // Different ways to be no catalogue: broken JSON, bytes that are not UTF-8, and good JSON
  // without a usable list. "\xed\xa0\x80" is the encoded form of a surrogate, which UTF-8 forbids
  // although its bytes look well formed. In the last text the name is given twice and one value is
  // no list; two lists are a different case, refused without replacing the file.
  const std::string cases[] = {
      "",
      "{\"services\": [",
      "Мои сервисы: blog.example",
      "{\"services\": [], \"note\": \"\xff\xfe\"}",
      "{\"services\": [], \"note\": \"\xed\xa0\x80\"}",
      "{\"other\": []}",
      "[]",
      "{\"services\": {}}",
      "{\"services\": \"[]\"}",
      "{\"services\": [], \"services\": null}",
  };
  // The digits are eight and six in number with a hyphen between, and the match covers the whole
  // name.
  const std::regex backupName(R"(services\.json\.bak-\d{8}-\d{6})");
  for (const std::string& original : cases) {
    SCOPED_TRACE(original);
    const std::string folder = test::MakeTempDir("damaged");
    const std::string file = folder + "/services.json";
    WriteBytes(file, original);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    // The text function does not repair such a file; it reports this outcome, which is distinct
    // from kRefused. A refusal leaves the file where it is, while this outcome goes with a copy
    // and a fresh start.
    ASSERT_EQ(InsertServiceEntry(original, Taught()).outcome,
              CatalogueInsertion::Outcome::kNotACatalogue);

    const CatalogueSave save = AddUserService(file, Taught());
    ASSERT_TRUE(save.saved) << save.error;
    const std::vector<std::string> backups = Backups(folder);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(std::regex_match(backups[0], backupName)) << backups[0];
    EXPECT_EQ(save.backup, folder + "/" + backups[0]);
    EXPECT_EQ(ReadBytes(save.backup), original);
    EXPECT_EQ(ModeOf(save.backup), 0600u);
    // The replacement is the same as adding the service to an empty catalogue, so nothing of the
    // damaged text gets into it.
    EXPECT_EQ(ReadBytes(file), InsertServiceEntry(kEmptyCatalogueText, Taught()).text);
    // The new file takes over the mode of the old one. A file its owner had closed to others must
    // not become readable through the replacement.
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(FolderEntries(folder).size(), 2u);

    // The new file is a catalogue: the next service goes into it, with no
    // second copy.
    const CatalogueSave next = AddUserService(file, Taught("next"));
    EXPECT_TRUE(next.saved) << next.error;
    EXPECT_EQ(next.backup, "");
    EXPECT_EQ(Backups(folder).size(), 1u);
    EXPECT_EQ(IdsInUserFile(file), (std::vector<std::string>{"blog-example", "next"}));
  }
}

// Two things other than files stand in the catalogue's place, with opposite results. What decides
// is whether the old thing can be kept under another name: if it can, it is replaced, and if not,
// the save is refused.
TEST(CatalogueWriting, AFileThatCannotBeReadIsKeptOrNotReplaced) {
  // A pipe cannot be read as a catalogue, but it can be kept.
  const std::string folder = test::MakeTempDir("pipe");
  const std::string file = folder + "/services.json";
  // No process writes to this pipe, so a save that opened it and waited for data would never
  // return.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  const CatalogueSave save = AddUserService(file, Taught());
  ASSERT_TRUE(save.saved) << save.error;
  struct stat info;
  // lstat() looks at the kept entry itself. Its being a pipe shows that the thing was kept as it
  // was and not copied into a plain file.
  ASSERT_EQ(::lstat(save.backup.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(IdsInUserFile(file), std::vector<std::string>{"blog-example"});

  // A folder in the file's place cannot be kept under another name by a
  // link, so nothing is written and nothing is touched.
  const std::string other = test::MakeTempDir("folder");
  fs::create_directory(other + "/services.json");
  // A file inside shows afterwards whether the folder was emptied or replaced on the way.
  WriteBytes(other + "/services.json/inside", "kept");
  const CatalogueSave refused = AddUserService(other + "/services.json", Taught());
  EXPECT_FALSE(refused.saved);
  EXPECT_EQ(refused.error,
            "Файл сервисов не прочитан, а копию его сохранить не удалось; сервис не сохранён.");
  EXPECT_EQ(refused.backup, "");
  EXPECT_EQ(FolderEntries(other), std::vector<std::string>{"services.json"});
  EXPECT_EQ(ReadBytes(other + "/services.json/inside"), "kept");
}

// Restores a folder's mode when the test ends, so that it can be removed.
class FolderModeGuard {
 public:
  // The argument has been moved from by the time the body runs, so the body uses the member.
  // EXPECT is used because the ASSERT macros return from the function, which a constructor does
  // not allow.
  FolderModeGuard(std::string folder, mode_t mode) : folder_(std::move(folder)) {
    EXPECT_EQ(::chmod(folder_.c_str(), mode), 0);
  }
  // Runs on an early return from a failed ASSERT as well, and at the end of each turn of a loop.
  ~FolderModeGuard() { ::chmod(folder_.c_str(), 0700); }

 private:
  std::string folder_;
};

TEST(CatalogueWriting, AReadOnlyFolderGetsNeitherACopyNorAFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  // The two texts fail at different steps: the first needs a copy before anything else, the second
  // goes straight to writing the changed catalogue. Neither step may leave a trace.
  for (const std::string original : {"not json", "{\"services\": []}"}) {
    SCOPED_TRACE(original);
    const std::string folder = test::MakeTempDir("read-only");
    const std::string file = folder + "/services.json";
    WriteBytes(file, original);
    // Must come after the file is written, as 0500 lets the folder be listed and entered but
    // nothing be created in it. The file itself can still be read.
    FolderModeGuard readOnly(folder, 0500);
    const CatalogueSave save = AddUserService(file, Taught());
    EXPECT_FALSE(save.saved);
    EXPECT_NE(save.error, "");
    EXPECT_EQ(save.backup, "");
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"services.json"});
  }
}

// Saving by renaming a new file over the path would turn the link into a plain file and leave the
// real one stale. So each kind of link is tried with a good catalogue, a damaged one, and with
// nothing written to the target.
TEST(CatalogueWriting, ASymbolicLinkIsWrittenThrough) {
  const std::string original =
      "{\"services\": [\n  {\"id\": \"a\", \"name\": \"A\", \"share\": "
      "\"https://a.example/?u={url}\"}\n]}\n";
  for (const test::FileLink& c : test::kFileLinks) {
    for (const std::string& content : {original, std::string("damaged"), std::string()}) {
      SCOPED_TRACE(std::string(c.what) + ": " + content);
      const std::string folder = test::MakeTempDir("link");
      const std::string elsewhere = test::MakeTempDir("link-target");
      const std::string file = folder + "/services.json";
      // Makes the link at `file` and gives back the path it leads to, where the content is then
      // put.
      const std::string target = c.make(file, elsewhere);
      if (!content.empty()) WriteBytes(target, content);

      const CatalogueSave save = AddUserService(file, Taught());
      ASSERT_TRUE(save.saved) << save.error;
      EXPECT_TRUE(fs::is_symlink(file));
      // Both paths are resolved fully, so that a link pointing somewhere new would be noticed even
      // though it is still a link.
      EXPECT_EQ(fs::canonical(file), fs::canonical(target));
      // The new entry joins "a" when the catalogue was good and stands alone otherwise.
      const std::vector<std::string> ids = content == original
                                               ? std::vector<std::string>{"a", "blog-example"}
                                               : std::vector<std::string>{"blog-example"};
      EXPECT_EQ(IdsInUserFile(file), ids);
      // Just the damaged content calls for a copy: a good catalogue is added to, and where nothing
      // was written there is nothing to keep.
      EXPECT_EQ(save.backup.empty(), content != "damaged");
      if (!save.backup.empty()) {
        // The copy lies beside the real file, not beside the link. Both folders are resolved
        // first, since the path to a temporary folder may itself pass through links.
        EXPECT_EQ(fs::canonical(fs::path(save.backup).parent_path()), fs::canonical(elsewhere));
        EXPECT_EQ(ReadBytes(save.backup), "damaged");
      }
      // No temporary file is left in either folder.
      EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"services.json"});
      for (const std::string& name : FolderEntries(elsewhere))
        EXPECT_FALSE(name.starts_with(".")) << name;
    }
  }

  const std::string loop = test::MakeTempDir("link-loop") + "/services.json";
  // A link to itself leads to no file at all. The save has to give up with an error, and must not
  // take the link for a missing file and replace it.
  fs::create_symlink(loop, loop);
  const CatalogueSave save = AddUserService(loop, Taught());
  EXPECT_FALSE(save.saved);
  EXPECT_NE(save.error, "");
  EXPECT_TRUE(fs::is_symlink(loop));
}

// A catalogue that cannot take the entry as given is left as it is, and so
// is a missing file.
TEST(CatalogueWriting, AnEntryThatWouldNotReadBackIsRefused) {
  // The reader passes over the first entry because of its ftp address and takes the second. The id
  // of the first still counts as used: adding a second "blog-example" would give the file two
  // entries with one id.
  const std::string catalogue =
      "{\"services\": [\n"
      "  {\"id\": \"blog-example\", \"name\": \"passed over\", \"share\": \"ftp://x/\"},\n"
      "  {\"id\": \"kept\", \"name\": \"K\", \"share\": \"https://k.example/?u={url}\"}\n"
      "]}\n";
  // Starts from a service that would be accepted, with an id that is not in the catalogue, and
  // makes one change to it. Each refusal can then have just that change as its cause; the name of
  // 41 letters, for example, is one over the limit of 40.
  const auto with = [](auto change) {
    CatalogueService service = Taught("new-one");
    change(service);
    return service;
  };
  struct Case {
    const char* what;
    std::string original;
    CatalogueService service;
    std::string error;       // found in the error
    // False where the refusal comes from what the file already holds, such as an id in use. Those
    // cases would succeed with another file, so the second half of the loop skips them.
    bool badService = true;  // refused whatever the file holds
  } cases[] = {
      {"an id in the file, of an entry the reader passes over", catalogue, Taught(),
       "В файле сервисов уже есть сервис с id «blog-example».", false},
      {"an id in the file, of a read entry", catalogue, Taught("kept"), "«kept»", false},
      {"the list given twice",
       "{\"services\": [], \"services\": [{\"id\": \"a\", \"name\": \"A\", \"share\": "
       "\"https://a.example/\"}]}",
       Taught(), "«services» задан не один раз", false},
      {"an id that is no id", catalogue, with([](CatalogueService& s) { s.id = "Blog Example"; }),
       "не сохранён: «id» — от 1 до 32 знаков из a-z, 0-9, «_» и «-»"},
      {"the id of one of the thirteen", catalogue,
       with([](CatalogueService& s) { s.id = "memori"; }),
       "не сохранён: это id одного из тринадцати сервисов"},
      {"a name too long", catalogue,
       with([](CatalogueService& s) { s.name = std::string(41, 'x'); }),
       "Сервис «xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx» не сохранён: название длиннее 40 "
       "знаков"},
      {"no field", catalogue, with([](CatalogueService& s) { s.selectors = {}; }),
       "не сохранён: в «form» не выбрано ни одного поля"},
      {"an add page that is no web address", catalogue,
       with([](CatalogueService& s) { s.addPage = "ftp://blog.example/"; }),
       "не сохранён: в «form» нужен адрес http или https в «addPage»"},
      {"a name that is not UTF-8", catalogue, with([](CatalogueService& s) { s.name = "\xff"; }),
       "не сохранён: запись читается иначе, чем задана"},
      {"a share service", catalogue,
       with([](CatalogueService& s) { s.address = "https://s.example/?u={url}"; }),
       "только сервис с формой"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CatalogueInsertion insertion = InsertServiceEntry(c.original, c.service);
    // Must be kRefused and not kNotACatalogue, which would let a good file be set aside because of
    // a bad entry.
    EXPECT_EQ(insertion.outcome, CatalogueInsertion::Outcome::kRefused);
    EXPECT_NE(insertion.error.find(c.error), std::string::npos) << insertion.error;

    const std::string folder = test::MakeTempDir("refused");
    const std::string file = folder + "/services.json";
    WriteBytes(file, c.original);
    const CatalogueSave save = AddUserService(file, c.service);
    EXPECT_FALSE(save.saved);
    // The user is told the same thing whether the text function or the save found the fault.
    EXPECT_EQ(save.error, insertion.error);
    EXPECT_EQ(ReadBytes(file), c.original);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"services.json"});

    // Nor does a missing file come to be, nor a damaged one go aside.
    if (!c.badService) continue;
    const std::string empty = test::MakeTempDir("refused-missing");
    // The folder on the way to the file is named here too, so the check below also catches a
    // folder made before the entry was looked at.
    EXPECT_FALSE(AddUserService(empty + "/Quillbay/services.json", c.service).saved);
    EXPECT_TRUE(FolderEntries(empty).empty());
    // A damaged file would normally be kept aside and replaced. With an entry that is going to be
    // refused, that must not begin, or the user would be left without the file and without the
    // service.
    WriteBytes(empty + "/services.json", "damaged");
    const CatalogueSave damaged = AddUserService(empty + "/services.json", c.service);
    EXPECT_FALSE(damaged.saved);
    // The name is unchanged and no copy lies beside it.
    EXPECT_EQ(FolderEntries(empty), std::vector<std::string>{"services.json"});
  }
}

}  // namespace
}  // namespace quillbay
