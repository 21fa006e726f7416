// The settings file: any bytes in the file's place, then a save of a name.
// The saved name reads back unchanged, every entry that could be read before
// the save is still there after it, and a file that could not be read whole
// is kept beside, byte for byte.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <wx/fileconf.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "fuzz_check.h"
#include "profile/file_name_store.h"
#include "profile/settings_file.h"

namespace {

using namespace quillbay;
using fuzz::Check;
namespace fs = std::filesystem;

using Entries = std::map<std::string, std::string>;

std::string g_folder;

std::string Utf8(const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  return std::string(bytes.data(), bytes.length());
}

void Collect(wxFileConfig& settings, Entries& out) {
  const wxString here = settings.GetPath();
  wxString name;
  long index;
  for (bool more = settings.GetFirstEntry(name, index); more;
       more = settings.GetNextEntry(name, index)) {
    // A line such as "Name/Value=x" in a file written by hand is one entry
    // whose name holds the separator; wx reads any name with "/" as a path,
    // so such an entry's value cannot be asked for. Its presence is checked.
    wxString value = "(a name with a separator)";
    if (!name.Contains("/")) settings.Read(name, &value);
    out[Utf8(here + "/" + name)] = Utf8(value);
  }
  std::vector<wxString> groups;
  for (bool more = settings.GetFirstGroup(name, index); more;
       more = settings.GetNextGroup(name, index))
    groups.push_back(name);
  for (const wxString& group : groups) {
    settings.SetPath(here + "/" + group);
    Collect(settings, out);
    settings.SetPath(here.empty() ? wxString("/") : here);
  }
}

// Every entry the file's readable part holds, read through an update that
// saves nothing.
Entries EntriesOf(const std::string& file) {
  Entries entries;
  SettingsFile(file).Update([&](wxFileConfig& settings) {
    settings.SetPath("/");
    Collect(settings, entries);
    return false;
  });
  return entries;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/settings-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  g_folder = pattern;
  std::atexit([] { fs::remove_all(g_folder); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string name = input.ConsumeRandomLengthString(128);
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  for (const auto& entry : fs::directory_iterator(g_folder)) fs::remove_all(entry.path());
  const std::string file = g_folder + "/" + kSettingsFileName;
  {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
  }

  const SettingsFile::State state = SettingsFile(file).Load().state();
  Check(state == SettingsFile::State::kRead || state == SettingsFile::State::kDamaged, "state");
  Entries before = EntriesOf(file);

  FileNameStore store(g_folder);
  const std::string stored = name.substr(0, name.find('\0'));
  try {
    store.WriteName(name);
  } catch (const AppError&) {
    Check(!IsValidUtf8(stored), "a valid name is saved");
    return 0;
  }
  Check(IsValidUtf8(stored), "an invalid name is refused");

  const SettingsFile::Contents after = SettingsFile(file).Load();
  Check(after.state() == SettingsFile::State::kRead, "a save leaves a clean file");
  Check(after.Read("/Name/Value") == stored, "the name reads back");
  Check(store.ReadName() == stored, "the store reads the name back");
  // Entry and section names are matched regardless of case, as the registry
  // does: "[name]" and "VALUE=" hold the name too and are the entry written.
  const auto others = [](Entries entries) {
    std::erase_if(entries, [](const auto& entry) {
      return wxString::FromUTF8(entry.first).IsSameAs("/Name/Value", false);
    });
    return entries;
  };
  Check(others(EntriesOf(file)) == others(before), "other entries survive");

  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(g_folder))
    if (entry.path().filename().string().starts_with("settings.ini.bak-"))
      copies.push_back(entry.path().string());
  Check(copies.size() == (state == SettingsFile::State::kRead ? 0u : 1u),
        "one copy of a damaged file");
  if (!copies.empty()) Check(ReadBytes(copies[0]) == bytes, "the copy holds the old bytes");
  return 0;
}
