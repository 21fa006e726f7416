#pragma once

#include <string>
#include <vector>

#include "widgets/page_bar_ui.h"

class wxButton;
class wxChoice;

namespace quillbay {

// The bar above the page that says what was taken from a post's page (with
// "вернуть"), why nothing was, or lists the blog's latest posts to choose
// from. Its owner binds the buttons. Hidden until asked for.
class PageReadBar : public PageBar {
 public:
  explicit PageReadBar(wxWindow* parent);

  // Shows `text`, and has a screen reader speak it. `giveBack`: "вернуть" is
  // offered; `canonical`: the post's own address is offered.
  void Tell(const wxString& text, bool giveBack = false, const wxString& canonical = {});
  // Lists posts to choose from under `text`.
  void List(const wxString& text, const std::vector<std::string>& lines);
  void Close();

  wxStaticText* Message() const { return TextLabel(); }
  wxButton* GiveBackButton() const { return giveBack_; }
  wxButton* CanonicalButton() const { return canonical_; }
  wxChoice* Posts() const { return posts_; }
  wxButton* TakePostButton() const { return takePost_; }
  wxButton* CloseButton() const { return close_; }

 private:
  wxButton* giveBack_ = nullptr;
  wxButton* canonical_ = nullptr;
  wxChoice* posts_ = nullptr;
  wxButton* takePost_ = nullptr;
  wxButton* close_ = nullptr;
};

}  // namespace quillbay
