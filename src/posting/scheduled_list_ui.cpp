#include "posting/scheduled_list_ui.h"

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>
#include <wx/weakref.h>

#include <ctime>

#include "look/window_style_ui.h"
#include "publishing/schedule_times.h"
#include "widgets/accessibility_ui.h"
#include "widgets/guarded_ui.h"

namespace quillbay {
namespace {

wxButton* Button(wxWindow* parent, const char* label, const char* name) {
  return new wxButton(parent, wxID_ANY, Utf8(label), wxDefaultPosition, wxDefaultSize, 0,
                      wxDefaultValidator, name);
}

}  // namespace

ScheduledList::ScheduledList(wxWindow* parent, ScheduledListActions actions)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
              "ScheduledPosts"),
      actions_(std::move(actions)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, Utf8("запланированные:"), wxDefaultPosition,
                               wxDefaultSize, 0, "ScheduledCaption"),
              0, wxBOTTOM, 4);
  list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 110),
                         wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator, "ScheduledList");
  list_->AppendColumn(Utf8("время"), wxLIST_FORMAT_LEFT, 130);
  list_->AppendColumn(Utf8("сеть"), wxLIST_FORMAT_LEFT, 100);
  list_->AppendColumn(Utf8("пост"), wxLIST_FORMAT_LEFT, 420);
  list_->AppendColumn(Utf8("где хранится"), wxLIST_FORMAT_LEFT, 150);
  SetAccessibleName(list_, Utf8("запланированные"));
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { ShowButtons(); });
  list_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { ShowButtons(); });
  column->Add(list_, 1, wxEXPAND);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  date_ =
      new wxDatePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                           wxDP_DROPDOWN | wxDP_SHOWCENTURY, wxDefaultValidator, "ScheduledDate");
  time_ = new wxTimePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                               wxTP_DEFAULT, wxDefaultValidator, "ScheduledTime");
  move_ = Button(this, "изменить время", "ScheduledMove");
  move_->SetToolTip(Utf8("Пост уйдёт в дату и время, выбранные слева."));
  sendNow_ = Button(this, "отправить сейчас", "ScheduledSendNow");
  cancel_ = Button(this, "отменить", "ScheduledCancel");
  buttons->Add(date_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  buttons->Add(time_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  buttons->Add(move_, 0, wxRIGHT, 8);
  buttons->Add(sendNow_, 0, wxRIGHT, 8);
  buttons->Add(cancel_, 0);
  column->Add(buttons, 0, wxTOP, 4);
  status_ =
      new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "ScheduledStatus");
  column->Add(status_, 0, wxEXPAND | wxTOP, 4);
  SetSizer(column);

  move_->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) {
                const ScheduledEntry* entry = Selected();
                if (!entry || busy_ || !actions_.reschedule) return;
                const wxDateTime date = date_->GetValue();
                int hour = 0, minute = 0, second = 0;
                time_->GetTime(&hour, &minute, &second);
                const wxDateTime at(static_cast<wxDateTime::wxDateTime_t>(date.GetDay()),
                                    date.GetMonth(), date.GetYear(),
                                    static_cast<wxDateTime::wxDateTime_t>(hour),
                                    static_cast<wxDateTime::wxDateTime_t>(minute));
                const std::int64_t due = at.IsValid() ? at.GetTicks() : 0;
                if (due <= std::time(nullptr)) return Tell(kPastTimeNotice);
                busy_ = true;
                ShowButtons();
                Tell("Меняю время…");
                actions_.reschedule(*entry, due, Answered());
              }));
  sendNow_->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) {
                   const ScheduledEntry* entry = Selected();
                   if (!entry || busy_ || !actions_.sendNow) return;
                   busy_ = true;
                   ShowButtons();
                   Tell("Отправляю…");
                   actions_.sendNow(*entry, Answered());
                 }));
  cancel_->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) {
                  const ScheduledEntry* entry = Selected();
                  if (!entry || busy_ || !actions_.cancel) return;
                  busy_ = true;
                  ShowButtons();
                  Tell("Отменяю…");
                  actions_.cancel(*entry, Answered());
                }));
  ChooseTime((std::time(nullptr) / 60 + 60) * 60);
  ShowButtons();
}

ScheduledDone ScheduledList::Answered() {
  wxWeakRef<ScheduledList> self(this);
  return [self](const std::string& failure) {
    if (!self) return;
    self->busy_ = false;
    self->Tell(failure);
    self->ListAnew();
  };
}

void ScheduledList::ListAnew() {
  if (!actions_.list) return;
  const unsigned listing = ++listing_;
  wxWeakRef<ScheduledList> self(this);
  actions_.list([self, listing](std::vector<ScheduledEntry> entries, std::string notice) {
    // A listing asked for later answers for both.
    if (!self || listing != self->listing_) return;
    const std::string selected =
        self->Selected() ? self->Selected()->serverId + "/" + std::to_string(self->Selected()->id)
                         : std::string();
    self->entries_ = std::move(entries);
    self->listed_ = true;
    self->list_->DeleteAllItems();
    for (std::size_t i = 0; i < self->entries_.size(); ++i) {
      const ScheduledEntry& e = self->entries_[i];
      const long item = self->list_->InsertItem(static_cast<long>(i), Utf8(DesktopTimeText(e.due)));
      self->list_->SetItem(item, 1, Utf8(e.network));
      self->list_->SetItem(item, 2, Utf8(e.text));
      self->list_->SetItem(item, 3,
                           Utf8(e.serverKeeps ? "на сервере " + e.network : "в программе"));
      if (e.serverId + "/" + std::to_string(e.id) == selected)
        self->list_->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    if (self->entries_.empty() && notice.empty()) notice = "Запланированных постов нет.";
    // What an action just said stays unless the listing has news.
    if (!self->busy_ && !notice.empty()) self->Tell(notice);
    self->ShowButtons();
  });
}

void ScheduledList::Select(std::size_t entry) {
  if (entry >= entries_.size()) return;
  list_->SetItemState(static_cast<long>(entry), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  ShowButtons();
}

void ScheduledList::ChooseTime(std::int64_t when) {
  const wxDateTime at(static_cast<time_t>(when));
  date_->SetValue(at);
  time_->SetTime(at.GetHour(), at.GetMinute(), 0);
}

const ScheduledEntry* ScheduledList::Selected() const {
  const long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (item < 0 || static_cast<std::size_t>(item) >= entries_.size()) return nullptr;
  return &entries_[static_cast<std::size_t>(item)];
}

void ScheduledList::ShowButtons() {
  const ScheduledEntry* entry = Selected();
  move_->Enable(entry && !busy_);
  cancel_->Enable(entry && !busy_);
  // A server that keeps a post publishes it itself, at a time at least a
  // few minutes ahead: it cannot be told to publish it now.
  sendNow_->Enable(entry && !busy_ && !entry->serverKeeps);
  sendNow_->SetToolTip(entry && entry->serverKeeps
                           ? Utf8("Этот пост хранит сервер " + entry->network +
                                  ": он опубликует его сам; чтобы раньше — «изменить время».")
                           : Utf8("Пост уйдёт сейчас, один раз."));
}

void ScheduledList::Tell(const std::string& text) {
  statusText_ = text;
  status_->SetLabelText(Utf8(text));
  status_->Wrap(760);
  Layout();
}

}  // namespace quillbay
