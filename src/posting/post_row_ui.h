#pragma once
#include <wx/panel.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "posting/row_pictures_ui.h"
#include "widgets/link_card_view_ui.h"

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxHyperlinkCtrl;
class wxImage;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

namespace quillbay {

// What the row's controls ask for; its network's part does the work.
struct PostRowActions {
  // "повторить": this row's post again, alone.
  std::function<void()> publish;
  std::function<void()> openSharePage;
  std::function<void()> openAccounts;
  // The choice row's item was picked (its index).
  std::function<void(int)> chosen = {};
  // The text was changed by the user (none: the text cannot be changed), and
  // "как было" was pressed.
  std::function<void(const std::string&)> edited = {};
  std::function<void()> revert = {};
  // The link of the published post was clicked.
  std::function<void(const std::string&)> openLink = {};
  // The tick was set or cleared by the user.
  std::function<void()> ticked = {};
  // "опубликовать в…" of this row alone, at the window's chosen time; none:
  // the button is not shown.
  std::function<void()> schedule = {};
};

// What a network's part shows of a post before it goes.
struct RowContent {
  std::string account;   // "Пост от …, ровно такой текст:"
  std::string text;      // exactly the text that goes
  std::string count;     // what is left of the network's limits
  bool fits = false;     // the text is within them
  std::string tooLong;   // said when the text does not fit
  bool written = false;  // the text is the user's own, not the template's
};

// How the row is called and named for a network.
struct RowLook {
  std::string id;        // the network's service id
  std::string title;     // the network's name as the tick shows it
  std::string name;      // the row's window name: "<network>Row"
  std::string shareTip;  // the tooltip of "открыть страницу"
};

// Where the row's post stands.
enum class RowState { kReady, kSending, kPosted, kFailed, kScheduled };

// One network's post in the publishing window: a tick (goes with
// "опубликовать отмеченные"), a line that says where the post stands,
// exactly the text that goes, what is left of the limits, the card, an
// optional choice (who may see the post, on a network that asks), a line
// that says what came of it, "повторить" after a failure, "открыть страницу"
// and, when a notice asks for it, "учётные записи".
class PostRow : public wxPanel {
 public:
  PostRow(wxWindow* parent, const RowLook& look, PostRowActions actions);

  bool Show(bool show = true) override;

  const std::string& NetworkId() const { return id_; }

  // A new post to show; the line starts afresh, the row ready and ticked.
  void ShowPost(const RowContent& content);
  // The count anew (the limits known later, or the text changed).
  void ShowCount(const std::string& count, bool fits);
  // Whether the text is the user's own: only then is "как было" offered,
  // and never on a published row.
  void ShowWritten(bool written);
  // The link card drawn as the network will show it, with what is known of
  // its picture.
  void ShowCard(const LinkCardContent& card);
  // The row's "картинка", made on the first call, below the card: at most
  // `maxFiles` files; `changed` gets each change the user makes.
  RowPicturesPanel* OfferPictures(std::size_t maxFiles, RowPicturesPanel::Changed changed);
  // None until offered.
  RowPicturesPanel* Pictures() const { return pictures_; }
  // "цепочкой" beside the count, for a text that does not fit one post:
  // `chosen` gets the tick. Shown with the parts as they would go (one line
  // each, numbered, with its count) while ticked; hidden when `offered` is
  // false (the text fits), and then unticked.
  void OfferThread(std::function<void(bool)> chosen);
  void ShowThread(bool offered, const std::vector<std::string>& parts);
  bool AsThread() const;
  wxCheckBox* ThreadTick() const { return threadTick_; }
  wxStaticText* ThreadParts() const { return threadParts_; }
  // Said after "опубликовано HH:MM" ("2 картинки"); "" for nothing.
  void SetPostedDetail(const std::string& detail) { postedDetail_ = detail; }
  // The choice row with its caption and items, `selected` picked.
  void OfferChoice(const std::string& caption, const std::vector<std::string>& items, int selected);
  // A network's picture (a captcha) and a field for what it shows, which
  // goes with the next press; hidden again by HideCaptcha. A picture that is
  // not OK leaves only the caption and the field.
  void AskCaptcha(const wxImage& picture, const std::string& caption);
  void HideCaptcha();
  // The field's text, trimmed; "" while no picture is asked about.
  std::string CaptchaAnswer() const;
  // The row can go (when the text fits): not while a post is under way, nor
  // once it is published. The choice goes with it.
  void AllowPublishing(bool allowed);
  // The row may go now: allowed and within the limits (ticked or not).
  bool Publishable() const { return allowed_ && fits_; }
  // Where the post stands: ready (waiting while ticked), sending, published
  // at `time` (seconds since 1970) under `link`, or failed (the notice says
  // why, "повторить" is offered). A published row is unticked.
  void ShowState(RowState state, const std::string& link = {}, std::int64_t time = 0);
  RowState State() const { return state_; }
  // Scheduled for `due` (seconds since 1970): "запланировано на …", with
  // "(хранит сервер)" when the network's server keeps it. Unticked, and it
  // cannot go again from this row.
  void ShowScheduled(std::int64_t due, bool serverKeeps);
  bool Ticked() const;
  void SetTicked(bool ticked);
  // Says `text` on the row's line (and to a screen reader); `accounts`:
  // "учётные записи" is offered beside it.
  void Tell(const std::string& text, bool accounts = false);
  // A button of the network's own after "открыть страницу", hidden until
  // ShowButton shows it (a channel to look at after a lost answer).
  wxButton* AddButton(const std::string& label, const std::string& name, const std::string& tooltip,
                      std::function<void()> action);
  void ShowButton(wxButton* button, bool shown);
  // What a screen reader says of the row: its network, state and count.
  wxString AccessibleText() const;

  wxCheckBox* Tick() const { return tick_; }
  wxStaticText* StateLine() const { return stateLine_; }
  wxHyperlinkCtrl* PostLink() const { return link_; }
  wxTextCtrl* Text() const { return text_; }
  wxButton* RevertButton() const { return revert_; }
  wxStaticText* Account() const { return account_; }
  wxStaticText* Count() const { return count_; }
  // Where the drawn card goes, and the card; hidden until one is shown.
  wxPanel* CardArea() const { return cardArea_; }
  LinkCardView* Card() const { return card_; }
  wxChoice* Choice() const { return choice_; }
  wxStaticBitmap* CaptchaPicture() const { return captchaPicture_; }
  wxTextCtrl* CaptchaField() const { return captchaField_; }
  wxButton* RetryButton() const { return retry_; }
  wxButton* ScheduleButton() const { return schedule_; }
  wxButton* SharePageButton() const { return sharePage_; }
  wxButton* AccountsButton() const { return accounts_; }
  const std::string& NoticeText() const { return noticeText_; }

 private:
  // The window lays its rows out anew.
  void Refit();
  void ShowStateLine();

  std::string id_;
  std::string title_;
  PostRowActions actions_;
  wxCheckBox* tick_ = nullptr;
  wxStaticText* stateLine_ = nullptr;
  wxHyperlinkCtrl* link_ = nullptr;
  wxStaticText* account_ = nullptr;
  wxTextCtrl* text_ = nullptr;
  wxButton* revert_ = nullptr;
  wxStaticText* count_ = nullptr;
  wxPanel* cardArea_ = nullptr;
  LinkCardView* card_ = nullptr;
  wxBoxSizer* picturesSizer_ = nullptr;
  RowPicturesPanel* pictures_ = nullptr;
  wxCheckBox* threadTick_ = nullptr;
  wxStaticText* threadParts_ = nullptr;
  std::function<void(bool)> threadChosen_;
  std::string postedDetail_;
  wxStaticText* choiceCaption_ = nullptr;
  wxChoice* choice_ = nullptr;
  wxStaticBitmap* captchaPicture_ = nullptr;
  wxStaticText* captchaCaption_ = nullptr;
  wxTextCtrl* captchaField_ = nullptr;
  wxStaticText* notice_ = nullptr;
  wxButton* retry_ = nullptr;
  wxButton* schedule_ = nullptr;
  wxButton* sharePage_ = nullptr;
  wxButton* accounts_ = nullptr;
  wxBoxSizer* buttons_ = nullptr;
  std::string noticeText_;
  std::string countText_;
  bool fits_ = false;
  bool allowed_ = true;
  RowState state_ = RowState::kReady;
  std::string postedAt_;  // "HH:MM" of the published post
  std::string scheduledLine_;
  bool written_ = false;
};

}  // namespace quillbay
