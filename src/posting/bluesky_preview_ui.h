#pragma once
#include <wx/dialog.h>

#include <functional>
#include <string>

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace quillbay {

struct BlueskyPost;

// What the preview's buttons ask for; its owner does the work.
struct BlueskyPreviewActions {
  std::function<void()> publish;
  std::function<void()> openSharePage;
  std::function<void()> openAccounts;
};

// The preview of a Bluesky post: exactly the text that goes, what is left of
// the limits, the link card, "опубликовать" and "открыть страницу". It is not
// modal: the window goes on working while it is up.
class BlueskyPreview : public wxDialog {
 public:
  BlueskyPreview(wxWindow* parent, BlueskyPreviewActions actions);

  // A new post to show; the line and the picture's state start afresh.
  void ShowPost(const BlueskyPost& post, const std::string& handle);
  // The card's picture: what is known of it.
  void ShowPicture(const std::string& text);
  // "опубликовать" can be pressed (when the text fits): not while a post is
  // under way, nor once it is published.
  void AllowPublishing(bool allowed);
  // Says `text` on the preview's line (and to a screen reader); `accounts`:
  // "учётные записи" is offered beside it.
  void Tell(const std::string& text, bool accounts = false);

  wxTextCtrl* Text() const { return text_; }
  wxStaticText* Count() const { return count_; }
  wxStaticText* Card() const { return card_; }
  wxStaticText* Picture() const { return picture_; }
  wxButton* PublishButton() const { return publish_; }
  wxButton* SharePageButton() const { return sharePage_; }
  wxButton* AccountsButton() const { return accounts_; }
  const std::string& NoticeText() const { return noticeText_; }

 private:
  BlueskyPreviewActions actions_;
  wxStaticText* account_ = nullptr;
  wxTextCtrl* text_ = nullptr;
  wxStaticText* count_ = nullptr;
  wxStaticText* card_ = nullptr;
  wxStaticText* picture_ = nullptr;
  wxStaticText* notice_ = nullptr;
  wxButton* publish_ = nullptr;
  wxButton* sharePage_ = nullptr;
  wxButton* accounts_ = nullptr;
  std::string noticeText_;
  bool fits_ = false;
};

// "осталось 120 знаков из 300; 400 байт из 3000", or what is over.
std::string CountText(const BlueskyPost& post);
// The link card's lines: address, title, description.
std::string CardText(const BlueskyPost& post);

}  // namespace quillbay
