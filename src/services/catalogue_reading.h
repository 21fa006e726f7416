#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_replacement.h"
#include "services/catalogue_service.h"

namespace quillbay {

// A catalogue that could not be used at all: broken JSON, or no list of
// services. `line` and `column` (from 1) say where; 0 when the file could not
// be read.
struct CatalogueFailure {
  std::string file;
  int line = 0;
  int column = 0;
  std::string reason;   // the detail, in English as the parser gives it, for standard error
  std::string forUser;  // what is wrong, in Russian
};

// The notice that tells the blogger their file was not read: the file, the
// line and column, what is wrong, and that the shipped services work.
std::string CatalogueFailureNotice(const CatalogueFailure& failure);

// An entry of the list that could not be used, and why, for a notice.
struct PassedOverEntry {
  std::size_t index = 0;  // from 1, in the file's list
  std::string reason;     // in Russian
};

struct CatalogueReading {
  std::vector<CatalogueService> services;  // in the file's order
  // One line per key or entry passed over, naming the file and the entry.
  std::vector<std::string> notes;
  std::vector<PassedOverEntry> passedOver;
  std::optional<CatalogueFailure> failure;  // set: `services` is empty
};

// Reads a services catalogue (JSON, UTF-8):
//
//   {"services": [
//     {"id": "vk", "name": "ВКонтакте", "colour": "#0077FF",
//      "share": "https://vk.com/share.php?url={url}&title={title}"},
//     {"id": "myblog", "name": "Мой блог",
//      "form": {"addPage": "https://blog.example/new", "url": "#link", "title":
//      "input[name=title]"}}
//   ]}
//
// An entry without a usable id, name or address, with an unknown placeholder,
// with a scheme other than http, https and mailto, with the id of one of the
// thirteen or an id that came before in the file is passed over; an unknown
// key is passed over and its entry kept.
CatalogueReading ReadServiceCatalogue(std::string_view json, const std::string& file);

// The shipped catalogue with the user's: a user's service replaces the
// shipped one with its id in its place; the others come after, in the user
// file's order.
std::vector<CatalogueService> MergeCatalogues(std::vector<CatalogueService> shipped,
                                              const std::vector<CatalogueService>& user);

// The user's services file as every reader of it reads it: through symbolic
// links to the file they end at, and only when that is a regular file, which
// never waits for a writer (a pipe in its place).
struct UserServicesFile {
  std::string target;  // the file the path stands for; empty when no link leads to one
  FileRead read = FileRead::kFailed;
  std::string text;       // when read
  mode_t mode = 0644;     // its permission bits, when read
  bool notAFile = false;  // a folder, a pipe or a device stands in its place
};
UserServicesFile ReadUserServicesFile(const std::string& path);

// The catalogue the program works with: the shipped one (embedded in the
// program) and, when the file exists, the user's. A user file that cannot be
// used leaves the shipped catalogue alone and is reported in `failure`.
CatalogueReading LoadServiceCatalogues(const std::string& userFile);

// The user's catalogue beside the settings file.
inline constexpr const char* kServicesFileName = "services.json";

}  // namespace quillbay
