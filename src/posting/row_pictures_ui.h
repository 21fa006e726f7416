#pragma once
#include <wx/panel.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "publishing/row_pictures.h"

class wxBoxSizer;
class wxButton;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

namespace quillbay {

// A row's "картинка": none, the post's own picture, or files the blogger
// picks (as many as the network takes), each shown small with the field for
// its description. An empty description is allowed, and said as missing in
// words and to a screen reader. A file that cannot be read is said so and
// left out.
class RowPicturesPanel : public wxPanel {
 public:
  using Changed = std::function<void(const RowPictures&)>;
  RowPicturesPanel(wxWindow* parent, std::size_t maxFiles, Changed changed);

  // The network's limit learnt later (a server's own): files past it go.
  void SetMaxFiles(std::size_t maxFiles);
  std::size_t MaxFiles() const { return maxFiles_; }
  // Shows `chosen` (the draft's) with every file read anew.
  void ShowChosen(const RowPictures& chosen);
  const RowPictures& Chosen() const { return chosen_; }
  // Files added after those chosen, as the file dialog gives them.
  void AddFiles(const std::vector<std::string>& paths);

  // The next "выбрать файлы…" takes these in place of the dialog's answer
  // (none: the dialog was cancelled), once; for tests, which have no one to
  // answer a modal dialog.
  static void AnswerNextPick(std::vector<std::string> paths);

  wxChoice* Source() const { return source_; }
  wxButton* PickButton() const { return pick_; }
  wxStaticText* Notice() const { return notice_; }
  // The description fields and their "нет описания", in the files' order
  // (the page's picture has one of each too).
  const std::vector<wxTextCtrl*>& AltFields() const { return altFields_; }
  const std::vector<wxStaticText*>& MissingLines() const { return missing_; }

 private:
  void OnSourceChosen();
  void OnPick();
  void Rebuild();
  void AddEntry(const std::string& name, const wxBitmap* thumbnail, const std::string& alt,
                std::function<void(const std::string&)> described, std::function<void()> removed);
  void Tell(const std::string& text);
  void Refit();

  std::size_t maxFiles_;
  Changed changed_;
  RowPictures chosen_;
  std::vector<wxBitmap> thumbnails_;  // one per file chosen
  wxChoice* source_ = nullptr;
  wxButton* pick_ = nullptr;
  wxStaticText* notice_ = nullptr;
  wxPanel* entries_ = nullptr;
  std::vector<wxTextCtrl*> altFields_;
  std::vector<wxStaticText*> missing_;
};

}  // namespace quillbay
