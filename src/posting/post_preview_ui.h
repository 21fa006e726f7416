#pragma once
#include <wx/dialog.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "profile/preview_places.h"

class wxBoxSizer;
class wxButton;
class wxChoice;
class wxImage;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

namespace quillbay {

// What the preview's buttons ask for; its owner does the work.
struct PostPreviewActions {
  std::function<void()> publish;
  std::function<void()> openSharePage;
  std::function<void()> openAccounts;
  // The choice row's item was picked (its index).
  std::function<void(int)> chosen = {};
};

// What a network's part shows of a post before it goes.
struct PreviewContent {
  std::string account;  // "Пост от …, ровно такой текст:"
  std::string text;     // exactly the text that goes
  std::string count;    // what is left of the network's limits
  bool fits = false;    // the text is within them
  std::string card;     // the link card's line; "": none shown
  std::string picture;  // the card picture's line; "": none shown
  std::string tooLong;  // said when the text does not fit
};

// How the preview is called and named for a network.
struct PreviewLook {
  std::string title;     // "<network>: пост"
  std::string name;      // the window's name: "<network>Preview"
  std::string shareTip;  // the tooltip of "открыть страницу"
};

// The window a preview belongs to, as the preview asks it where to open: the
// four fields it must leave uncovered, and where the previews' places are
// kept (none: for this run only).
class PreviewOwner {
 public:
  virtual wxRect FieldsScreenRect() const = 0;
  virtual const PreviewPlaceStore* PreviewPlaces() const = 0;

 protected:
  ~PreviewOwner() = default;
};

// The preview of a post to a network: exactly the text that goes, what is
// left of the limits, the link card and its picture, an optional choice (who
// may see the post, on a network that asks), a line that says what came of it,
// "опубликовать", "открыть страницу" and, when a notice asks for it,
// "учётные записи". It is not modal: the window goes on working while it is
// up. It opens beside its owner, or where the user left it last (kept by the
// owner's store under the preview's name), and never over the four fields
// unless the screen leaves no other place.
class PostPreview : public wxDialog {
 public:
  PostPreview(wxWindow* parent, const PreviewLook& look, PostPreviewActions actions);
  ~PostPreview() override;

  bool Show(bool show = true) override;

  // A new post to show; the line starts afresh.
  void ShowPost(const PreviewContent& content);
  // The count anew (the limits known later).
  void ShowCount(const std::string& count, bool fits);
  // The card's picture: what is known of it.
  void ShowPicture(const std::string& text);
  // The choice row with its caption and items, `selected` picked.
  void OfferChoice(const std::string& caption, const std::vector<std::string>& items, int selected);
  // A network's picture (a captcha) and a field for what it shows, which
  // goes with the next "опубликовать"; hidden again by HideCaptcha. A
  // picture that is not OK leaves only the caption and the field.
  void AskCaptcha(const wxImage& picture, const std::string& caption);
  void HideCaptcha();
  // The field's text, trimmed; "" while no picture is asked about.
  std::string CaptchaAnswer() const;
  // "опубликовать" can be pressed (when the text fits): not while a post is
  // under way, nor once it is published. The choice goes with it.
  void AllowPublishing(bool allowed);
  // Says `text` on the preview's line (and to a screen reader); `accounts`:
  // "учётные записи" is offered beside it.
  void Tell(const std::string& text, bool accounts = false);
  // A button of the network's own after "открыть страницу", hidden until
  // ShowButton shows it (a channel to look at after a lost answer).
  wxButton* AddButton(const std::string& label, const std::string& name, const std::string& tooltip,
                      std::function<void()> action);
  void ShowButton(wxButton* button, bool shown);

  wxTextCtrl* Text() const { return text_; }
  wxStaticText* Account() const { return account_; }
  wxStaticText* Count() const { return count_; }
  wxStaticText* Card() const { return card_; }
  wxStaticText* Picture() const { return picture_; }
  wxChoice* Choice() const { return choice_; }
  wxStaticBitmap* CaptchaPicture() const { return captchaPicture_; }
  wxTextCtrl* CaptchaField() const { return captchaField_; }
  wxButton* PublishButton() const { return publish_; }
  wxButton* SharePageButton() const { return sharePage_; }
  wxButton* AccountsButton() const { return accounts_; }
  const std::string& NoticeText() const { return noticeText_; }

 private:
  void Refit();
  // Moves (and sizes) the preview to where it opens.
  void Place();
  // Keeps where the preview is now, for its next opening.
  void Remember();

  PostPreviewActions actions_;
  wxStaticText* account_ = nullptr;
  wxTextCtrl* text_ = nullptr;
  wxStaticText* count_ = nullptr;
  wxStaticText* card_ = nullptr;
  wxStaticText* picture_ = nullptr;
  wxStaticText* choiceCaption_ = nullptr;
  wxChoice* choice_ = nullptr;
  wxStaticBitmap* captchaPicture_ = nullptr;
  wxStaticText* captchaCaption_ = nullptr;
  wxTextCtrl* captchaField_ = nullptr;
  wxStaticText* notice_ = nullptr;
  wxButton* publish_ = nullptr;
  wxButton* sharePage_ = nullptr;
  wxButton* accounts_ = nullptr;
  wxBoxSizer* buttons_ = nullptr;
  std::string noticeText_;
  bool fits_ = false;
  const PreviewPlaceStore* places_ = nullptr;
  std::optional<PreviewPlace> kept_;
  wxSize fitted_;  // the size its content asked for when it was last fitted
};

}  // namespace quillbay
