#pragma once
#include <wx/panel.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class wxButton;
class wxDatePickerCtrl;
class wxListCtrl;
class wxStaticText;
class wxTimePickerCtrl;

namespace quillbay {

// A post waiting for its time, wherever it is kept.
struct ScheduledEntry {
  bool serverKeeps = false;  // the network's server keeps it, not the history
  std::int64_t id = 0;       // the history's, for one the program keeps
  std::string serverId;      // the server's, for one it keeps
  std::string service;       // the network's service id
  std::string network;       // its name for people
  std::int64_t due = 0;      // seconds since 1970, UTC
  std::string text;          // the post's title, or the text the server keeps
};

// What "": done; otherwise what went wrong, for the list's line.
using ScheduledDone = std::function<void(const std::string& failure)>;

// What the list's buttons ask for; its owner does the work and answers on
// the GUI thread.
struct ScheduledListActions {
  std::function<void(std::function<void(std::vector<ScheduledEntry>, std::string notice)>)> list;
  std::function<void(const ScheduledEntry&, std::int64_t due, ScheduledDone)> reschedule;
  std::function<void(const ScheduledEntry&, ScheduledDone)> sendNow;
  std::function<void(const ScheduledEntry&, ScheduledDone)> cancel;
};

// The journal's "запланированные": every post waiting for its time, the
// earliest first, with its time, network, text and where it is kept, and
// "изменить время" (to the date and time picked beside it), "отправить
// сейчас" and "отменить" for the selected one.
class ScheduledList : public wxPanel {
 public:
  ScheduledList(wxWindow* parent, ScheduledListActions actions);

  // Listed anew from the history and the servers.
  void ListAnew();
  const std::vector<ScheduledEntry>& Entries() const { return entries_; }
  bool Listed() const { return listed_; }
  void Select(std::size_t entry);
  // The time picked for "изменить время".
  void ChooseTime(std::int64_t when);

  wxListCtrl* List() const { return list_; }
  wxButton* MoveButton() const { return move_; }
  wxButton* SendNowButton() const { return sendNow_; }
  wxButton* CancelButton() const { return cancel_; }
  wxStaticText* Status() const { return status_; }
  const std::string& StatusText() const { return statusText_; }

 private:
  const ScheduledEntry* Selected() const;
  void ShowButtons();
  void Tell(const std::string& text);
  // What an action answered: said when it failed, the list read anew.
  ScheduledDone Answered();

  ScheduledListActions actions_;
  wxListCtrl* list_ = nullptr;
  wxDatePickerCtrl* date_ = nullptr;
  wxTimePickerCtrl* time_ = nullptr;
  wxButton* move_ = nullptr;
  wxButton* sendNow_ = nullptr;
  wxButton* cancel_ = nullptr;
  wxStaticText* status_ = nullptr;
  std::string statusText_;
  std::vector<ScheduledEntry> entries_;
  bool listed_ = false;
  bool busy_ = false;     // an action is under way
  unsigned listing_ = 0;  // the latest listing asked for
};

}  // namespace quillbay
