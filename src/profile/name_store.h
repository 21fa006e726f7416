#pragma once
#include <string>

namespace quillbay {

// Where the user's name is kept between runs. The Windows version keeps it in
// the registry of the current user, as the string value "Value" of the key
// "Software\Quillbay\Name"; this interface keeps that shape, so that a
// registry store and the settings file of this platform can stand in for each
// other.
//
// Each operation opens the storage, does its work and releases it before it
// returns; nothing stays open between calls. Failures throw AppError with the
// registry layer's messages, so that the error box reads the same everywhere.
class NameStore {
 public:
  virtual ~NameStore() = default;

  // Creates the program's key (for a file store: its folder) when it is
  // missing; done at every start and before every save. Throws AppError
  // "Failed to create key Name".
  virtual void OpenKey() = 0;

  // The stored name in UTF-8, exactly as it was saved; "" when nothing is
  // stored (no file, no section, no entry). Throws AppError "Failed to get
  // data for 'Value'" when the storage cannot be read and "Invalid data type
  // for 'Value'" when what is stored is not a text.
  virtual std::string ReadName() = 0;

  // Stores `utf8` as the name; an empty name is stored as an empty text.
  // Throws AppError "Failed to set data for 'Value'", and the name stored
  // before is then kept.
  virtual void WriteName(const std::string& utf8) = 0;
};

}  // namespace quillbay
