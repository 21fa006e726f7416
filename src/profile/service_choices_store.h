#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

// Which services the blogger hides, their server for the share templates
// that need one (a share page on the user's own server), the order of the service column, and the
// address of the blog the posts are on.
struct ServiceChoices {
  std::vector<std::string> hidden;      // service ids
  std::string shareServer;              // a host name with an optional port, or ""
  std::vector<std::string> order = {};  // service ids, top to bottom; none: the catalogue's
  std::string blogAddress = {};         // an http or https address, or ""
  bool watchBlog = false;               // "следить за блогом"
  bool watchOffered = false;            // watching was offered once, whatever the answer

  bool operator==(const ServiceChoices&) const = default;
};

// Keeps the choices in the settings file, in a section of their own beside
// the name and the post, through the settings file's atomic save:
//
//   [Services]
//   Hidden=facebook,memori
//   MastodonInstance=mastodon.social
//   Order=reddit,memori,news2
//   BlogAddress=https://blog.example/
//   WatchBlog=1
//   WatchOffered=1
class ServiceChoicesStore {
 public:
  // `settingsFile` is the settings file's full path; its folder is created
  // when a save needs it.
  explicit ServiceChoicesStore(std::string settingsFile);

  struct Loaded {
    ServiceChoices choices;
    // What was passed over, one line each (an instance that is no host name,
    // a damaged file); the choices hold whatever could be read.
    std::vector<std::string> notes;
  };
  Loaded Load() const;

  // False when the file could not be saved; it then keeps its old content.
  bool Save(const ServiceChoices& choices) const;

  const std::string& SettingsFile() const { return settingsFile_; }

 private:
  std::string settingsFile_;
};

// A blog's address as the settings keep it: http or https, a host name with
// an optional port, then a path, and no blanks or control characters.
bool IsBlogAddress(std::string_view address);

}  // namespace quillbay
