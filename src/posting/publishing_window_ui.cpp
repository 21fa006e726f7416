#include "posting/publishing_window_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>
#include <wx/wrapsizer.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "look/window_style_ui.h"
#include "posting/network_part_ui.h"
#include "publishing/schedule_times.h"
#include "widgets/dialog_buttons_ui.h"

namespace quillbay {
namespace {

constexpr const char* kWindowName = "PublishingWindow";

ScreenRect ToScreenRect(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

// The usable part of the screen that shows `point`; the first screen's when
// none does (a place kept from a monitor that is gone).
wxRect ScreenArea(const wxPoint& point) {
  const int display = wxDisplay::GetFromPoint(point);
  return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
}

// `place` moved sideways, as little as it takes, to leave `column`
// uncovered, within `screen` and without covering `fields` where it did not;
// where the screen has no such place it stays.
wxRect ClearOfColumn(const wxRect& place, const wxRect& column, const wxRect& fields,
                     const wxRect& screen) {
  if (column.IsEmpty() || !place.Intersects(column)) return place;
  constexpr int kGap = 8;
  wxRect best = place;
  int moved = -1;
  for (const int x : {column.GetRight() + 1 + kGap, column.x - kGap - place.width}) {
    wxRect tried = place;
    tried.x = x;
    if (x < screen.x || tried.GetRight() > screen.GetRight()) continue;
    if (tried.Intersects(fields) && !place.Intersects(fields)) continue;
    if (moved < 0 || std::abs(x - place.x) < moved) {
      best = tried;
      moved = std::abs(x - place.x);
    }
  }
  return best;
}

wxButton* Button(wxWindow* parent, const char* label, const char* name) {
  return new wxButton(parent, wxID_ANY, Utf8(label), wxDefaultPosition, wxDefaultSize, 0,
                      wxDefaultValidator, name);
}

}  // namespace

PublishingWindow::PublishingWindow(wxWindow* parent, PublishingWindowActions actions)
    : wxDialog(parent, wxID_ANY, Utf8("публикация"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, kWindowName),
      actions_(std::move(actions)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* noNetworkRow = new wxBoxSizer(wxHORIZONTAL);
  noNetwork_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                "NoNetwork");
  ShowNoNetworkLine();
  accounts_ = Button(this, "учётные записи", "PublishingAccounts");
  accounts_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.openAccounts) actions_.openAccounts();
  });
  noNetworkRow->Add(noNetwork_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  noNetworkRow->Add(accounts_, 0, wxALIGN_CENTER_VERTICAL);
  column->Add(noNetworkRow, 0, wxEXPAND | wxALL, 8);

  rowsPanel_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxVSCROLL | wxTAB_TRAVERSAL, "PublishingRows");
  rowsPanel_->SetScrollRate(0, 12);
  rowsColumn_ = new wxBoxSizer(wxVERTICAL);
  rowsPanel_->SetSizer(rowsColumn_);
  column->Add(rowsPanel_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

  column->Add(new wxStaticText(this, wxID_ANY, Utf8("Сервисы круга в браузере:"), wxDefaultPosition,
                               wxDefaultSize, 0, "RoundServicesCaption"),
              0, wxLEFT | wxRIGHT | wxTOP, 8);
  auto* roundRow = new wxBoxSizer(wxHORIZONTAL);
  roundServices_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 96), 0, nullptr,
                                 wxLB_SINGLE, wxDefaultValidator, "RoundServices");
  startRound_ = Button(this, "начать круг (F3)", "StartRound");
  startRound_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.startRound) actions_.startRound();
  });
  roundRow->Add(roundServices_, 1, wxEXPAND | wxRIGHT, 8);
  roundRow->Add(startRound_, 0, wxALIGN_TOP);
  column->Add(roundRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  MakeSchedulingLine(*column);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  publish_ = Button(this, "опубликовать отмеченные", "PublishTicked");
  publish_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PublishTicked(); });
  // Asked whenever the window is idle: a row's state changes from its
  // part's answers, which come at any time.
  publish_->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(AnyCanGo()); });
  journal_ = Button(this, "журнал", "OpenJournal");
  journal_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (actions_.openJournal) actions_.openJournal();
  });
  journal_->Show(static_cast<bool>(actions_.openJournal));
  buttons->Add(publish_, 0, wxRIGHT, 8);
  buttons->Add(schedule_, 0, wxRIGHT, 8);
  buttons->Add(journal_, 0, wxRIGHT, 8);
  AddCloseButton(*this, *buttons);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizer(column);
  Bind(wxEVT_CHAR_HOOK, &PublishingWindow::OnCharHook, this);
  Refit();
  // Asked now: the owner is gone by the time this window is destroyed with
  // it.
  if (const auto* owner = dynamic_cast<const PreviewOwner*>(parent))
    places_ = owner->PreviewPlaces();
  if (places_) kept_ = places_->Load(kWindowName);
}

PublishingWindow::~PublishingWindow() {
  // Closing the main window takes this one with it.
  if (IsShown()) Remember();
}

bool PublishingWindow::Show(bool show) {
  if (show && !IsShown()) Place();
  if (!show && IsShown()) Remember();
  return wxDialog::Show(show);
}

void PublishingWindow::SetParts(std::vector<NetworkPart*> parts) {
  parts_ = std::move(parts);
  ShowNoNetworkLine();
}

void PublishingWindow::ShowNoNetworkLine() {
  // The networks as the registry has them, "A, B или C".
  std::string names;
  for (std::size_t i = 0; i < parts_.size(); ++i)
    names += (i == 0                   ? ""
              : i + 1 == parts_.size() ? " или "
                                       : ", ") +
             std::string(parts_[i]->Name());
  noNetwork_->SetLabelText(Utf8("Ни одна сеть не подключена. Подключите " +
                                (names.empty() ? std::string("сеть") : names) +
                                " в «учётные записи» — тогда здесь появятся их посты."));
  noNetwork_->Wrap(440);
}

PostRow* PublishingWindow::AddRow(const RowLook& look, PostRowActions actions) {
  const auto part = std::find_if(parts_.begin(), parts_.end(),
                                 [&](const NetworkPart* p) { return p->Id() == look.id; });
  if (part == parts_.end() || (*part)->CanSchedule())
    actions.schedule = [this, id = look.id] { ScheduleRow(id); };
  auto* row = new PostRow(rowsPanel_, look, std::move(actions));
  rows_.push_back(row);
  rowsColumn_->Add(row, 0, wxEXPAND | wxBOTTOM, 8);
  Arrange();
  return row;
}

PostRow* PublishingWindow::RowOf(std::string_view networkId) const {
  for (PostRow* row : rows_)
    if (row->NetworkId() == networkId) return row;
  return nullptr;
}

std::vector<PostRow*> PublishingWindow::ShownRows() const {
  std::vector<PostRow*> shown;
  for (wxSizerItem* item : rowsColumn_->GetChildren())
    if (auto* row = dynamic_cast<PostRow*>(item->GetWindow()); row && row->IsShown())
      shown.push_back(row);
  return shown;
}

void PublishingWindow::Arrange() {
  // The column's order; rows of networks it does not list go last.
  std::vector<PostRow*> ordered;
  for (const NetworkPart* part : parts_)
    if (PostRow* row = RowOf(part->Id())) ordered.push_back(row);
  for (PostRow* row : rows_)
    if (std::find(ordered.begin(), ordered.end(), row) == ordered.end()) ordered.push_back(row);
  for (PostRow* row : ordered) rowsColumn_->Detach(row);
  for (PostRow* row : ordered) rowsColumn_->Add(row, 0, wxEXPAND | wxBOTTOM, 8);
  // Tab follows the rows as they stand.
  for (std::size_t i = 1; i < ordered.size(); ++i) ordered[i]->MoveAfterInTabOrder(ordered[i - 1]);
  RowsChanged();
}

void PublishingWindow::Present(std::string_view networkId) {
  Arrange();
  if (!IsShown()) Show();
  Raise();
  const std::vector<PostRow*> shown = ShownRows();
  PostRow* row = nullptr;
  for (PostRow* candidate : shown)
    if (networkId.empty() || candidate->NetworkId() == networkId) {
      row = candidate;
      break;
    }
  if (!row) {
    (shown.empty() ? static_cast<wxWindow*>(accounts_) : publish_)->SetFocus();
    return;
  }
  int unit = 1;
  rowsPanel_->GetScrollPixelsPerUnit(nullptr, &unit);
  int top = 0;
  rowsPanel_->CalcUnscrolledPosition(0, row->GetPosition().y, nullptr, &top);
  rowsPanel_->Scroll(-1, unit > 0 ? top / unit : 0);
  row->Tick()->SetFocus();
}

void PublishingWindow::ShowRoundServices(const std::vector<RoundServiceLine>& services) {
  wxArrayString lines;
  for (const RoundServiceLine& service : services)
    lines.Add((service.marked ? Utf8("✓ ") : Utf8("○ ")) + Utf8(service.name));
  if (lines != roundServices_->GetStrings()) roundServices_->Set(lines);
}

bool PublishingWindow::AnyCanGo() const {
  for (const NetworkPart* part : parts_)
    if (const PostRow* row = RowOf(part->Id()); row && row->IsShown() && part->CanPublish())
      return true;
  return false;
}

int PublishingWindow::PublishTicked() {
  // Each part's Publish returns at once with its request on a worker of its
  // own, so the rows go at the same time; one that cannot go is passed over
  // and holds back none of the others.
  int started = 0;
  for (NetworkPart* part : parts_) {
    PostRow* row = RowOf(part->Id());
    if (!row || !row->IsShown() || !part->CanPublish()) continue;
    part->Publish();
    if (part->Sending()) ++started;
  }
  return started;
}

void PublishingWindow::MakeSchedulingLine(wxBoxSizer& column) {
  auto* line = new wxWrapSizer(wxHORIZONTAL);
  scheduleDate_ =
      new wxDatePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                           wxDP_DROPDOWN | wxDP_SHOWCENTURY, wxDefaultValidator, "ScheduleDate");
  scheduleTime_ =
      new wxTimePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                           wxTP_DEFAULT, wxDefaultValidator, "ScheduleTime");
  zone_ = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "ScheduleZone");
  // One line where the window is wide enough, two where the user made it
  // narrower: it is tall already with a few rows. The button below says
  // what the pickers are for.
  line->Add(scheduleDate_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  line->Add(scheduleTime_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  line->Add(zone_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  line->Add(new wxStaticText(this, wxID_ANY, Utf8("если не вышло вовремя:"), wxDefaultPosition,
                             wxDefaultSize, 0, "LateCaption"),
            0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  // In the order of LateSending's values below; "спросить" unless the user
  // allows a post to go however late.
  const wxString choices[] = {Utf8("отправить при первой возможности"), Utf8("спросить")};
  late_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, choices, 0,
                       wxDefaultValidator, "LateChoice");
  late_->SetSelection(1);
  line->Add(late_, 0, wxALIGN_CENTER_VERTICAL);
  column.Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  schedulingNotice_ =
      new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "SchedulingNotice");
  schedulingNotice_->Hide();
  column.Add(schedulingNotice_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  schedule_ = Button(this, "опубликовать в…", "ScheduleTicked");
  schedule_->SetToolTip(Utf8("Отмеченные посты уйдут в выбранные дату и время."));
  schedule_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ScheduleTicked(); });
  schedule_->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(AnyCanGo()); });
  // An hour from now, on the minute, until the user picks.
  ChooseTime((std::time(nullptr) / 60 + 60) * 60);
  // Summer time may hold on the day picked and not today.
  scheduleDate_->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { ShowZone(); });
  scheduleTime_->Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent&) { ShowZone(); });
}

std::optional<std::int64_t> PublishingWindow::ChosenTime() const {
  const wxDateTime date = scheduleDate_->GetValue();
  int hour = 0, minute = 0, second = 0;
  if (!date.IsValid() || !scheduleTime_->GetTime(&hour, &minute, &second)) return std::nullopt;
  const int year = date.GetYear();
  const int month = static_cast<int>(date.GetMonth()) + 1;
  const int day = date.GetDay();
  if (actions_.desktopTime) return actions_.desktopTime(year, month, day, hour, minute);
  const wxDateTime at(static_cast<wxDateTime::wxDateTime_t>(day), date.GetMonth(), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour),
                      static_cast<wxDateTime::wxDateTime_t>(minute));
  if (!at.IsValid()) return std::nullopt;
  return static_cast<std::int64_t>(at.GetTicks());
}

void PublishingWindow::ChooseTime(std::int64_t when) {
  const wxDateTime at(static_cast<time_t>(when));
  scheduleDate_->SetValue(at);
  scheduleTime_->SetTime(at.GetHour(), at.GetMinute(), 0);
  ShowZone();
}

void PublishingWindow::ShowZone() {
  const std::int64_t when = ChosenTime().value_or(std::time(nullptr));
  const std::string name = actions_.zoneName
                               ? actions_.zoneName(when)
                               : wxDateTime(static_cast<time_t>(when)).Format("%Z").utf8_string();
  zone_->SetLabelText(Utf8(quillbay::ZoneLine(when, name)));
}

void PublishingWindow::TellScheduling(const std::string& text) {
  schedulingText_ = text;
  schedulingNotice_->SetLabelText(Utf8(text));
  schedulingNotice_->Wrap(440);
  schedulingNotice_->Show(!text.empty());
  Refit();
}

std::optional<ScheduleChoice> PublishingWindow::Choice() {
  const std::optional<std::int64_t> due = ChosenTime();
  if (!due || *due <= std::time(nullptr)) {
    TellScheduling(kPastTimeNotice);
    return std::nullopt;
  }
  TellScheduling("");
  return ScheduleChoice{*due,
                        late_->GetSelection() == 0 ? LateSending::kSendAnyway : LateSending::kAsk};
}

int PublishingWindow::ScheduleTicked() {
  const std::optional<ScheduleChoice> choice = Choice();
  if (!choice) return 0;
  int scheduled = 0;
  std::string cannot;
  for (NetworkPart* part : parts_) {
    PostRow* row = RowOf(part->Id());
    if (!row || !row->IsShown() || !part->CanPublish()) continue;
    if (!part->CanSchedule())
      cannot += (cannot.empty() ? "" : ", ") + std::string(part->Name());
    else if (part->Schedule(*choice))
      ++scheduled;
  }
  if (!cannot.empty())
    TellScheduling(cannot +
                   ": запланировать отсюда нельзя, этот пост не запланирован — "
                   "опубликуйте его кнопкой «опубликовать отмеченные», когда придёт время.");
  return scheduled;
}

bool PublishingWindow::ScheduleRow(std::string_view networkId) {
  PostRow* row = RowOf(networkId);
  auto part = std::find_if(parts_.begin(), parts_.end(),
                           [&](const NetworkPart* p) { return p->Id() == networkId; });
  if (!row || part == parts_.end()) return false;
  if (!(*part)->CanSchedule()) {
    TellScheduling(std::string((*part)->Name()) +
                   ": запланировать отсюда нельзя, этот пост не запланирован.");
    return false;
  }
  const std::optional<ScheduleChoice> choice = Choice();
  if (!choice) return false;
  row->SetTicked(true);
  return (*part)->CanPublish() && (*part)->Schedule(*choice);
}

void PublishingWindow::RowsChanged() {
  if (refitting_) return;
  noNetwork_->GetContainingSizer()->ShowItems(ShownRows().empty());
  Refit();
}

void PublishingWindow::Refit() {
  refitting_ = true;
  const wxRect before = GetRect();
  // The rows scroll once they are taller than most of the screen.
  const wxSize content = rowsColumn_->GetMinSize();
  const int screenHeight = ScreenArea(GetPosition()).height;
  const int scrollbar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  rowsPanel_->SetMinSize(
      wxSize(std::max(content.x, 300) + scrollbar, std::min(content.y, screenHeight * 3 / 5)));
  rowsPanel_->FitInside();
  Layout();
  if (kept_ && kept_->width) {
    // The size the user gave it stays, as long as the content fits in it.
    const wxSize best = GetBestSize();
    SetSize(std::max(*kept_->width, best.x), std::max(*kept_->height, best.y));
  } else {
    Fit();
  }
  fitted_ = GetSize();
  refitting_ = false;
  const auto* owner = dynamic_cast<const PreviewOwner*>(GetParent());
  // Grown while on show (a row came, a line wrapped, a link came): still on
  // the screen, and off the column when it grew over it.
  if (IsShown()) {
    const wxRect now = GetRect();
    const wxRect screen = ScreenArea(now.GetPosition() + now.GetSize() / 2);
    const ScreenRect within = WithinScreen(ToScreenRect(now), ToScreenRect(screen));
    wxRect place(within.x, within.y, within.width, within.height);
    if (owner && !before.Intersects(owner->ColumnScreenRect()))
      place = ClearOfColumn(place, owner->ColumnScreenRect(), owner->FieldsScreenRect(), screen);
    if (place != now) SetSize(place);
  }
  // A window above the fields grows downwards as its lines come (the card's
  // picture found or not): it grows upwards instead, to stay clear of them.
  const int growth = fitted_.y - before.height;
  if (!IsShown() || !owner || growth <= 0) return;
  const wxRect fields = owner->FieldsScreenRect();
  const wxRect after = GetRect();
  if (before.Intersects(fields) || !after.Intersects(fields)) return;
  const wxRect screen = ScreenArea(after.GetPosition());
  Move(after.x, std::max(screen.y, after.y - growth));
}

void PublishingWindow::Place() {
  wxRect place;
  if (kept_) {
    const wxSize best = GetBestSize();
    place = wxRect(kept_->x, kept_->y, std::max(kept_->width.value_or(0), best.x),
                   std::max(kept_->height.value_or(0), best.y));
    if (!kept_->width) place.SetSize(fitted_);
    const ScreenRect within = WithinScreen(
        ToScreenRect(place), ToScreenRect(ScreenArea(place.GetPosition() + place.GetSize() / 2)));
    place = wxRect(within.x, within.y, within.width, within.height);
  } else {
    wxWindow* parent = GetParent();
    if (!parent) return;
    const wxRect window = parent->GetScreenRect();
    const auto* owner = dynamic_cast<const PreviewOwner*>(parent);
    // Without an owner to say where its fields are, the whole window is
    // what this one leaves uncovered.
    const wxRect fields = owner ? owner->FieldsScreenRect() : window;
    const wxSize size = GetSize();
    const ScreenRect beside = PlaceBesideWindow(
        ToScreenRect(window), ToScreenRect(fields),
        ToScreenRect(ScreenArea(window.GetPosition() + window.GetSize() / 2)), size.x, size.y);
    place = wxRect(beside.x, beside.y, beside.width, beside.height);
    if (owner)
      place = ClearOfColumn(place, owner->ColumnScreenRect(), fields,
                            ScreenArea(window.GetPosition() + window.GetSize() / 2));
  }
  SetSize(place);
}

void PublishingWindow::Remember() {
  const wxRect now = GetRect();
  PreviewPlace place{now.x, now.y};
  // A size other than the content's own is the user's: it is kept too.
  if (now.GetSize() != fitted_) {
    place.width = now.width;
    place.height = now.height;
  } else if (kept_ && kept_->width) {
    place.width = kept_->width;
    place.height = kept_->height;
  }
  kept_ = place;
  if (places_) places_->Save(kWindowName, place);
}

void PublishingWindow::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_F3 && event.GetModifiers() == wxMOD_NONE && actions_.startRound)
    actions_.startRound();
  else
    event.Skip();
}

}  // namespace quillbay
