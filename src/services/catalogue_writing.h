#pragma once
// Adding a taught form service to the user's services file, keeping every
// byte of what the file already holds.
#include <string>
#include <string_view>
#include <vector>

#include "services/catalogue_reading.h"
#include "services/catalogue_service.h"

namespace quillbay {

// The entry of a form service as the user's file holds it: pretty-printed JSON
// (2-space indent), keys in the order id, name, form {addPage, recognise, url,
// title, description, tags, tagStyle}; selectors that are empty and a tagStyle
// kAsTyped are left out; tag styles written as the reader reads them
// ("commas", "words", "joined", "hashtags"). No trailing newline; continuation
// lines indented by `indent` extra spaces (for its place in the list).
std::string FormServiceEntryText(const CatalogueService& service, int indent = 0);

// An id for a service taught on `host`: lower case, "www." dropped, every
// character outside a-z 0-9 _ - becomes "-", at most 32 characters, "service"
// when nothing is left; "-2", "-3"… added (within 32) while it is in `taken`
// or is the id of one of the thirteen (FindService in services/bookmark_services.h).
std::string NewServiceId(std::string_view host, const std::vector<std::string>& taken);

struct CatalogueSave {
  bool saved = false;
  std::string error;   // why not, for the user (Russian, short) when !saved
  std::string backup;  // the backup's path when a damaged/unreadable file was kept first
};

// Adds `service` (a form service) at the end of the "services" list of the
// user's file at `path`, creating the file (and its folder) when missing.
//
// The new entry's text goes in after the list's last entry (or as the only
// one of an empty list), and every other byte of the file stays as it was;
// the result is read back before it is written, and unless it gives the old
// entries and then the new one exactly, nothing is written (an id the file
// already has is refused: pick ids with NewServiceId, `taken` holding the
// loaded catalogue's ids and IdsInUserFile's). The entry holds no colour, so
// its button takes the default one. The file is replaced atomically and
// keeps its mode; a new file gets 0644, as it holds nothing secret. A file
// that is not a catalogue the program reads (not JSON, not UTF-8, no list
// "services" at the top) or that cannot be read is first kept beside it as
// "services.json.bak-<YYYYMMDD-HHMMSS>", then replaced by a file with the
// new entry alone; when no such copy can be made, nothing is written. A
// symbolic link is written through.
CatalogueSave AddUserService(const std::string& path, const CatalogueService& service);

// The ids of the entries of the user's file at `path`, those the reader
// passes over included; empty when the file is missing or not a catalogue.
std::vector<std::string> IdsInUserFile(const std::string& path);

// What adding an entry makes of a file's text, in memory.
struct CatalogueInsertion {
  enum class Outcome {
    kInserted,       // `text` is the new text
    kNotACatalogue,  // the reader cannot use the text at all
    kRefused,        // a catalogue, but the entry cannot go in: `error` says why
  };
  Outcome outcome = Outcome::kRefused;
  std::string text;
  std::string error;  // for the user, as CatalogueSave's
};

// AddUserService's change of the file's text, checked by reading the result
// back; `file` names the file in the reader's notes.
CatalogueInsertion InsertServiceEntry(std::string_view fileText, const CatalogueService& service,
                                      const std::string& file = kServicesFileName);

// The text of a new catalogue before anything is added to it.
inline constexpr std::string_view kEmptyCatalogueText = "{\n  \"services\": []\n}\n";

}  // namespace quillbay
