#pragma once
#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posting/post_row_ui.h"
#include "profile/preview_places.h"

class wxBoxSizer;
class wxButton;
class wxChoice;
class wxDatePickerCtrl;
class wxListBox;
class wxTimePickerCtrl;
class wxScrolledWindow;
class wxStaticText;

namespace quillbay {

class NetworkPart;
struct ScheduleChoice;

// What the publishing window's own buttons ask for; the main window does the
// work.
struct PublishingWindowActions {
  // "начать круг (F3)": the round on the services that need the browser.
  std::function<void()> startRound = {};
  // "учётные записи", offered while no network is connected.
  std::function<void()> openAccounts = {};
  // "журнал"; none: the button is not shown.
  std::function<void()> openJournal = {};
  // The desktop's clock: a date and time on it in seconds since 1970 UTC
  // (nullopt: no such time), and its zone's name at a time. None: wx's own
  // reading of the local clock.
  std::function<std::optional<std::int64_t>(int year, int month, int day, int hour, int minute)>
      desktopTime = {};
  std::function<std::string(std::int64_t when)> zoneName = {};
};

// A service of the round that is opened in the browser, as the column shows
// it.
struct RoundServiceLine {
  std::string name;
  bool marked = false;  // the column's tick
};

// The window a publishing window belongs to, as it asks it where to open:
// the four fields it must leave uncovered, and where the window's place is
// kept (none: for this run only).
class PreviewOwner {
 public:
  virtual wxRect FieldsScreenRect() const = 0;
  // The column of the services' buttons, left uncovered where the screen
  // has room; empty: none is shown.
  virtual wxRect ColumnScreenRect() const { return {}; }
  virtual const PreviewPlaceStore* PreviewPlaces() const = 0;

 protected:
  ~PreviewOwner() = default;
};

// "публикация": one row per connected network, in the column's order, each
// with its post and a tick; "опубликовать отмеченные" sends every ticked row
// that can go at once, each on its network's worker. Below the rows, the
// round's services that need the browser, with "начать круг (F3)". It is
// not modal; closing it only hides it, and its rows go on sending. It opens
// beside its owner, or where the user left it last (kept by the owner's
// store under the window's name), and never over the four fields unless the
// screen leaves no other place.
class PublishingWindow : public wxDialog {
 public:
  PublishingWindow(wxWindow* parent, PublishingWindowActions actions);
  ~PublishingWindow() override;

  bool Show(bool show = true) override;

  // The parts whose rows it shows and sends, in the column's order (given
  // anew when the column's order changes).
  void SetParts(std::vector<NetworkPart*> parts);
  // A row for a network's part, made in the window's column.
  PostRow* AddRow(const RowLook& look, PostRowActions actions);
  // The window shown, its rows in the column's order, the row of `networkId`
  // scrolled to and focused ("": the first shown).
  void Present(std::string_view networkId);
  // The round's services that need the browser.
  void ShowRoundServices(const std::vector<RoundServiceLine>& services);
  // "опубликовать отмеченные": every ticked row that can go, started at once.
  // Returns how many were started.
  int PublishTicked();
  // "опубликовать в…": every ticked row that can go, scheduled for the
  // chosen date and time; a time that has passed is refused with a notice.
  // Returns how many were scheduled.
  int ScheduleTicked();
  // The row's own "опубликовать в…": that row alone, ticked, at the chosen
  // time.
  bool ScheduleRow(std::string_view networkId);
  // The time the pickers show, in seconds since 1970 UTC; nullopt: none.
  std::optional<std::int64_t> ChosenTime() const;
  void ChooseTime(std::int64_t when);
  // Said below the rows about scheduling (a refused time, the timer).
  void TellScheduling(const std::string& text);
  // A ticked row can go now.
  bool AnyCanGo() const;
  // A row grew, shrank, came or went.
  void RowsChanged();

  PostRow* RowOf(std::string_view networkId) const;
  std::vector<PostRow*> ShownRows() const;
  wxButton* PublishButton() const { return publish_; }
  wxButton* StartRoundButton() const { return startRound_; }
  wxButton* JournalButton() const { return journal_; }
  wxButton* ScheduleButton() const { return schedule_; }
  wxDatePickerCtrl* ScheduleDate() const { return scheduleDate_; }
  wxTimePickerCtrl* ScheduleTime() const { return scheduleTime_; }
  wxStaticText* ScheduleZone() const { return zone_; }
  wxChoice* LateChoice() const { return late_; }
  wxStaticText* SchedulingNotice() const { return schedulingNotice_; }
  // What it says, before it is wrapped.
  const std::string& SchedulingText() const { return schedulingText_; }
  wxButton* AccountsButton() const { return accounts_; }
  wxStaticText* NoNetworkLine() const { return noNetwork_; }
  wxListBox* RoundServices() const { return roundServices_; }

 private:
  void Arrange();
  void Refit();
  // Moves (and sizes) the window to where it opens.
  void Place();
  // Keeps where the window is now, for its next opening.
  void Remember();
  void OnCharHook(wxKeyEvent& event);
  // "Ни одна сеть не подключена…", naming the parts' networks.
  void ShowNoNetworkLine();
  void MakeSchedulingLine(wxBoxSizer& column);
  void ShowZone();
  // The chosen time, or nullopt with the refusal said.
  std::optional<ScheduleChoice> Choice();

  PublishingWindowActions actions_;
  std::vector<NetworkPart*> parts_;
  std::vector<PostRow*> rows_;
  wxStaticText* noNetwork_ = nullptr;
  wxButton* accounts_ = nullptr;
  wxScrolledWindow* rowsPanel_ = nullptr;
  wxBoxSizer* rowsColumn_ = nullptr;
  wxListBox* roundServices_ = nullptr;
  wxButton* startRound_ = nullptr;
  wxButton* publish_ = nullptr;
  wxButton* journal_ = nullptr;
  wxButton* schedule_ = nullptr;
  wxDatePickerCtrl* scheduleDate_ = nullptr;
  wxTimePickerCtrl* scheduleTime_ = nullptr;
  wxStaticText* zone_ = nullptr;
  wxChoice* late_ = nullptr;
  wxStaticText* schedulingNotice_ = nullptr;
  std::string schedulingText_;
  const PreviewPlaceStore* places_ = nullptr;
  std::optional<PreviewPlace> kept_;
  wxSize fitted_;  // the size its content asked for when it was last fitted
  bool refitting_ = false;
};

}  // namespace quillbay
