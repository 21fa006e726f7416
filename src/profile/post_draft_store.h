#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quillbay {

// The four texts of the post being put on the services, and the services
// already filled for its address.
struct PostDraft {
  std::string url, title, description, tags;
  // Service ids: the column's in its order, then those it does not have
  // today (a catalogue that failed to load, a service gone for now), which
  // are kept for when they come back.
  std::vector<std::string> marked;
  // The texts the user wrote for networks in place of their templates, by
  // service id.
  using Edited = std::map<std::string, std::string, std::less<>>;
  Edited edited;
  // The pictures chosen for networks, by service id, each as
  // RowPicturesText keeps them.
  Edited pictures;

  bool operator==(const PostDraft&) const = default;
};

// Keeps the draft in the settings file, in a section of its own beside the
// name, through the settings file's atomic save:
//
//   [Post]
//   Url=http://blog.example/2008/05/post.html
//   Title=Заголовок
//   Description=первая строка\nвторая
//   Tags=блог, заметки
//   Marked=memori,moemesto
//   Text.<service id>=Свой текст\nдля сети
//   Pictures.<service id>={"files":[{"alt":"Кот","path":"/home/anna/cat.png"}],"source":"files"}
class PostDraftStore {
 public:
  // `settingsFile` is the settings file's full path; its folder is created
  // when a save needs it.
  explicit PostDraftStore(std::string settingsFile);

  struct Loaded {
    PostDraft draft;
    // What was passed over, one line each: an unreadable or damaged file, an
    // entry of the marks or of the texts that is no service id. Nothing of it is an error: the
    // draft holds whatever could be read.
    std::vector<std::string> notes;
  };
  // `serviceIds` are the column's services, in its order; by default the
  // thirteen.
  Loaded Load() const;
  Loaded Load(const std::vector<std::string>& serviceIds) const;

  // False when the file could not be saved; it then keeps its old content.
  bool Save(const PostDraft& draft) const;

  const std::string& SettingsFile() const { return settingsFile_; }

 private:
  std::string settingsFile_;
};

}  // namespace quillbay
