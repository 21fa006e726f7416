#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posting/post_row_ui.h"

namespace quillbay {

// A row's text as the user writes it for one network in place of the
// template's: kept with the post's draft through the window, counted anew
// with every key, and said in the row when it cannot go.
class RowWriting {
 public:
  using Kept = std::function<std::optional<std::string>(std::string_view id, std::string_view url)>;
  using Keep =
      std::function<void(std::string_view id, std::string_view url, std::optional<std::string>)>;

  RowWriting() = default;
  // `kept` and `keep` from the window's services; without them nothing is
  // kept and the row's text cannot be changed.
  RowWriting(std::string id, Kept kept, Keep keep);

  // The row's text can be changed: `written` gets each change, `reverted`
  // "как было".
  void Allow(PostRowActions& actions, std::function<void(const std::string&)> written,
             std::function<void()> reverted) const;

  // The row shows the post of `url`: the text kept for it, if any.
  void Load(const std::string& url);
  // The text written for the row's post; nullopt: the template's.
  const std::optional<std::string>& Written() const { return written_; }
  // The written text as a scheduled post's edits for the network `id`; none
  // while the template stands.
  std::map<std::string, std::string> Edits(std::string_view id) const {
    if (!written_) return {};
    return {{std::string(id), *written_}};
  }
  // Keeps `text`; one that is the template's text again is no edit.
  void Write(const std::string& text, const std::string& templateText);
  void Revert();

  // What the row shows of a post of a written text: the text as typed, and
  // whether it goes by the network's own problems.
  static void ShowWritten(RowContent& content, const std::string& written,
                          const std::vector<std::string>& problems);
  // The row shows `content` afresh: its reason, when it has one, is the one
  // to take back once the text fits.
  void Shown(const RowContent& content) { said_ = content.fits ? std::string() : content.tooLong; }
  // The count anew, red and the row stopped when the post cannot go, with
  // the reason said through `tell`; a reason said before is taken back once
  // the text fits.
  void ShowCount(PostRow& row, const std::string& count, const std::vector<std::string>& problems,
                 const std::function<void(const std::string&)>& tell);

 private:
  std::string id_;
  Kept kept_;
  Keep keep_;
  std::string url_;  // of the row's post
  std::optional<std::string> written_;
  std::string said_;  // the reason last said in the row
};

}  // namespace quillbay
