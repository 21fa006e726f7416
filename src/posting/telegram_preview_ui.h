#pragma once
#include <wx/dialog.h>

#include <functional>
#include <string>

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace quillbay {

struct TelegramPost;

// What the preview's buttons ask for; its owner does the work.
struct TelegramPreviewActions {
  std::function<void()> publish;
  std::function<void()> openSharePage;
  std::function<void()> lookAtChannel;
  std::function<void()> foundInChannel;
  std::function<void()> openAccounts;
};

// The preview of a channel message: the text as the channel will show it
// (the title bold), what is left of Telegram's 4096 characters, the link
// preview, "опубликовать" and "открыть страницу". Not modal.
class TelegramPreview : public wxDialog {
 public:
  TelegramPreview(wxWindow* parent, TelegramPreviewActions actions);

  // A new message to show; the line starts afresh.
  void ShowPost(const TelegramPost& post, const std::string& channel);
  // "опубликовать" can be pressed (when the text fits).
  void AllowPublishing(bool allowed);
  // Says `text` on the preview's line (and to a screen reader);
  // `lookAtChannel`: "посмотреть канал" and "оно в канале" are offered
  // beside it; `accounts`: "учётные записи".
  void Tell(const std::string& text, bool lookAtChannel = false, bool accounts = false);

  wxTextCtrl* Text() const { return text_; }
  wxStaticText* Count() const { return count_; }
  wxStaticText* LinkPreview() const { return linkPreview_; }
  wxButton* PublishButton() const { return publish_; }
  wxButton* SharePageButton() const { return sharePage_; }
  wxButton* LookButton() const { return look_; }
  wxButton* FoundButton() const { return found_; }
  wxButton* AccountsButton() const { return accounts_; }
  const std::string& NoticeText() const { return noticeText_; }

 private:
  TelegramPreviewActions actions_;
  wxStaticText* channel_ = nullptr;
  wxTextCtrl* text_ = nullptr;
  wxStaticText* count_ = nullptr;
  wxStaticText* linkPreview_ = nullptr;
  wxStaticText* notice_ = nullptr;
  wxButton* publish_ = nullptr;
  wxButton* sharePage_ = nullptr;
  wxButton* look_ = nullptr;
  wxButton* found_ = nullptr;
  wxButton* accounts_ = nullptr;
  std::string noticeText_;
  bool fits_ = false;
};

// "Осталось 120 знаков из 4096 …", or what is over.
std::string TelegramCountText(const TelegramPost& post);

}  // namespace quillbay
