#pragma once
#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "posting/scheduled_list_ui.h"
#include "profile/preview_places.h"
#include "publishing/journal_reading.h"

class wxButton;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

namespace quillbay {

class JournalList;

// What the journal's buttons ask for; its owner does the work.
struct JournalActions {
  // A published post's link, shown in the program's view.
  std::function<void(const std::string& link)> openLink;
  // Whether the service's failed or uncertain post can be sent again from
  // here (its network's account is connected), and sending it.
  std::function<bool(const std::string& service)> canRetry;
  std::function<void(const JournalPost& post, const std::string& service)> retry;
  // The post's four texts into the window's fields, as a new round.
  std::function<void(const PostTexts& texts)> takeIntoFields;
  // "запланированные"; without its `list` the section is not shown.
  ScheduledListActions scheduled = {};
  // The blog's new entries the watch found past the most it announces at
  // once ("не объявлена"), the latest first; none: the section is not shown.
  std::function<std::vector<PostTexts>()> notAnnounced = {};
};

// Where the journal reads the history: a file is read on a worker through a
// connection of its own; a history in memory (a run without a file) is
// read on the GUI thread, it is small.
struct JournalSources {
  PostHistory* history = nullptr;
  ServiceNames names;
  const PreviewPlaceStore* places = nullptr;  // none: the place is kept for this run only
};

// "журнал": every post of the history, newest first, with its date, title,
// address and each service's outcome in short; a filter that the list
// follows as the user types; the selected post's texts and outcomes; and
// "открыть ссылку", "повторить", "взять в поля". Not modal.
class JournalWindow : public wxDialog {
 public:
  static constexpr const char* kName = "JournalWindow";

  JournalWindow(wxWindow* parent, JournalSources sources, JournalActions actions);
  ~JournalWindow() override;

  bool Show(bool show = true) override;
  // The history changed: listed anew with the same filter, the selection kept.
  void HistoryChanged();

  wxWindow* List() const;
  wxTextCtrl* Filter() const { return filter_; }
  wxTextCtrl* PostText() const { return postText_; }
  wxListBox* Outcomes() const { return outcomes_; }
  wxStaticText* Status() const { return status_; }
  wxButton* OpenLinkButton() const { return openLink_; }
  wxButton* RetryButton() const { return retry_; }
  wxButton* TakeButton() const { return take_; }
  // "запланированные"; null when its owner gave it nothing to list.
  ScheduledList* Scheduled() const { return scheduled_; }
  // The blog's entries not announced, and "взять в поля" for the chosen one;
  // null without the owner's list. Hidden while there are none.
  wxListBox* NotAnnounced() const { return notAnnounced_; }
  wxButton* TakeEntryButton() const { return takeEntry_; }
  // The lines listed so far, and whether the listing has ended.
  const std::vector<JournalLine>& Lines() const { return lines_; }
  bool Listed() const { return listed_; }
  // The post whose outcomes are shown; none while none is.
  const std::optional<JournalPost>& Shown() const { return shown_; }
  // Selects the line (and reads its post).
  void Select(std::size_t line);

 private:
  // `keepShown`: the lines shown stay until the new listing is whole.
  void ListAnew(bool keepShown = false);
  void OnPage(const JournalListing& page);
  void OnSelected();
  void ShowPost(const std::optional<JournalPost>& post, const std::string& failure);
  void ShowButtons();
  // The link "открыть ссылку" opens: the chosen outcome's, else the post's
  // only one.
  std::string LinkToOpen() const;
  const ServiceOutcome* ChosenOutcome() const;
  void Place();
  void Remember();
  void ListNotAnnounced();

  JournalSources sources_;
  JournalActions actions_;
  std::unique_ptr<JournalReading> reading_;  // none for a history in memory
  JournalList* list_ = nullptr;
  wxTextCtrl* filter_ = nullptr;
  wxStaticText* status_ = nullptr;
  wxTextCtrl* postText_ = nullptr;
  wxListBox* outcomes_ = nullptr;
  wxButton* openLink_ = nullptr;
  wxButton* retry_ = nullptr;
  wxButton* take_ = nullptr;
  ScheduledList* scheduled_ = nullptr;
  wxStaticText* notAnnouncedCaption_ = nullptr;
  wxListBox* notAnnounced_ = nullptr;
  wxButton* takeEntry_ = nullptr;
  std::vector<PostTexts> entries_;  // of notAnnounced_, in its order
  std::vector<JournalLine> lines_;
  std::vector<JournalLine> incoming_;  // a listing read while the old one stays shown
  bool replacing_ = false;
  bool listed_ = false;
  std::string failure_;
  std::int64_t selectedId_ = 0;  // kept across listings; 0: none
  std::optional<JournalPost> shown_;
  std::optional<PreviewPlace> kept_;
  wxSize fitted_;
};

}  // namespace quillbay
