#include "posting/journal_window_ui.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "look/window_style_ui.h"
#include "widgets/accessibility_ui.h"
#include "widgets/dialog_buttons_ui.h"
#include "widgets/event_loop_ui.h"
#include "widgets/guarded_ui.h"

namespace quillbay {

// The list of posts: virtual, so that it asks only for the rows on screen
// and a history of many thousands of posts costs nothing to show.
class JournalList : public wxListCtrl {
 public:
  JournalList(wxWindow* parent, const std::vector<JournalLine>& lines)
      : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(920, 280),
                   wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL, wxDefaultValidator, "JournalList"),
        lines_(lines) {
    AppendColumn(Utf8("дата"), wxLIST_FORMAT_LEFT, 130);
    AppendColumn(Utf8("заголовок"), wxLIST_FORMAT_LEFT, 230);
    AppendColumn(Utf8("адрес"), wxLIST_FORMAT_LEFT, 190);
    AppendColumn(Utf8("что сделано"), wxLIST_FORMAT_LEFT, 360);
  }

  wxString OnGetItemText(long item, long column) const override {
    if (item < 0 || static_cast<std::size_t>(item) >= lines_.size()) return {};
    const JournalLine& line = lines_[static_cast<std::size_t>(item)];
    switch (column) {
      case 0:
        return Utf8(JournalTime(line.time));
      case 1:
        return Utf8(line.title);
      case 2:
        return Utf8(line.url);
      default:
        return Utf8(line.summary);
    }
  }

 private:
  const std::vector<JournalLine>& lines_;
};

namespace {

// The generic list's inner window, which takes the keyboard and draws the
// rows; the list itself when there is none.
wxWindow* RowsWindow(wxWindow* list) {
  for (wxWindow* child : list->GetChildren())
    if (child->AcceptsFocus()) return child;
  return list;
}

// The line as a screen reader is told it: the list is drawn by wxWidgets
// itself on GTK, so its rows are no text the reader could find.
std::string Spoken(const JournalLine& line) {
  return JournalTime(line.time) + ", " + (line.title.empty() ? line.url : line.title) + ", " +
         line.url + (line.summary.empty() ? "" : ": " + line.summary);
}

wxRect ScreenArea(const wxPoint& point) {
  const int display = wxDisplay::GetFromPoint(point);
  return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
}

bool Retryable(const ServiceOutcome& outcome) {
  return outcome.state == OutcomeState::kFailed || outcome.state == OutcomeState::kUncertain;
}

}  // namespace

JournalWindow::JournalWindow(wxWindow* parent, JournalSources sources, JournalActions actions)
    : wxDialog(parent, wxID_ANY, Utf8("журнал"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, kName),
      sources_(std::move(sources)),
      actions_(std::move(actions)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
  auto* caption = new wxStaticText(this, wxID_ANY, Utf8("найти:"), wxDefaultPosition, wxDefaultSize,
                                   0, "JournalFilterCaption");
  filter_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "JournalFilter");
  filter_->SetToolTip(Utf8("Слова из заголовка, описания, меток или адреса, в любом регистре"));
  LabelField(filter_, caption, Utf8("найти"));
  filterRow->Add(caption, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  filterRow->Add(filter_, 1, wxALIGN_CENTER_VERTICAL);
  column->Add(filterRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  list_ = new JournalList(this, lines_);
  SetAccessibleName(list_, Utf8("журнал"));
  SetAccessibleName(RowsWindow(list_), Utf8("журнал"));
  column->Add(list_, 3, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  status_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                             "JournalStatus");
  column->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  postText_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 90),
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP, wxDefaultValidator,
                             "JournalPostTexts");
  SetAccessibleName(postText_, Utf8("пост"));
  column->Add(postText_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  outcomes_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 120), 0, nullptr,
                            wxLB_SINGLE, wxDefaultValidator, "JournalOutcomes");
  SetAccessibleName(outcomes_, Utf8("что сделано с постом"));
  column->Add(outcomes_, 2, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  openLink_ = new wxButton(this, wxID_ANY, Utf8("открыть ссылку"), wxDefaultPosition, wxDefaultSize,
                           0, wxDefaultValidator, "JournalOpenLink");
  retry_ = new wxButton(this, wxID_ANY, Utf8("повторить"), wxDefaultPosition, wxDefaultSize, 0,
                        wxDefaultValidator, "JournalRetry");
  retry_->SetToolTip(Utf8("Отправить пост снова в сеть, где он не прошёл"));
  take_ = new wxButton(this, wxID_ANY, Utf8("взять в поля"), wxDefaultPosition, wxDefaultSize, 0,
                       wxDefaultValidator, "JournalTake");
  take_->SetToolTip(Utf8("Адрес, заголовок, описание и метки поста в поля окна"));
  buttons->Add(openLink_, 0, wxRIGHT, 8);
  buttons->Add(retry_, 0, wxRIGHT, 8);
  buttons->Add(take_, 0, wxRIGHT, 8);
  AddCloseButton(*this, *buttons);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  if (actions_.scheduled.list) {
    scheduled_ = new ScheduledList(this, actions_.scheduled);
    column->Add(scheduled_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  }
  if (actions_.notAnnounced) {
    notAnnouncedCaption_ = new wxStaticText(
        this, wxID_ANY, Utf8("Новые записи блога, о которых программа не объявила:"));
    column->Add(notAnnouncedCaption_, 0, wxLEFT | wxRIGHT, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    notAnnounced_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 80), 0, nullptr,
                                  wxLB_SINGLE, wxDefaultValidator, "JournalNotAnnounced");
    SetAccessibleName(notAnnounced_, Utf8("новые записи блога, не объявленные"));
    takeEntry_ = new wxButton(this, wxID_ANY, Utf8("взять в поля"), wxDefaultPosition,
                              wxDefaultSize, 0, wxDefaultValidator, "JournalTakeEntry");
    takeEntry_->SetToolTip(Utf8("Адрес, заголовок, описание и метки записи в поля окна"));
    row->Add(notAnnounced_, 1, wxEXPAND | wxRIGHT, 8);
    row->Add(takeEntry_, 0, wxALIGN_TOP);
    column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    takeEntry_->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) {
                       const int chosen = notAnnounced_->GetSelection();
                       if (chosen < 0 || static_cast<std::size_t>(chosen) >= entries_.size() ||
                           !actions_.takeIntoFields)
                         return;
                       actions_.takeIntoFields(entries_[static_cast<std::size_t>(chosen)]);
                     }));
    notAnnounced_->Bind(wxEVT_LISTBOX, Guarded([this](wxCommandEvent&) {
                          takeEntry_->Enable(notAnnounced_->GetSelection() >= 0);
                        }));
    ListNotAnnounced();
  }
  SetSizerAndFit(column);
  fitted_ = GetSize();

  filter_->Bind(wxEVT_TEXT, Guarded([this](wxCommandEvent&) { ListAnew(); }));
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, Guarded([this](wxListEvent&) { OnSelected(); }));
  // Enter on a row, or a double click: the post's link, when it has one.
  list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, Guarded([this](wxListEvent&) {
                const std::string link = LinkToOpen();
                if (!link.empty() && actions_.openLink) actions_.openLink(link);
              }));
  outcomes_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowButtons(); });
  openLink_->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) {
                    const std::string link = LinkToOpen();
                    if (!link.empty() && actions_.openLink) actions_.openLink(link);
                  }));
  retry_->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) {
                 const ServiceOutcome* chosen = ChosenOutcome();
                 if (!shown_ || !chosen || !Retryable(*chosen) || !actions_.retry) return;
                 // Copied: the journal may be listed anew while the post goes.
                 const JournalPost post = *shown_;
                 actions_.retry(post, chosen->service);
               }));
  take_->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) {
                if (shown_ && actions_.takeIntoFields) actions_.takeIntoFields(shown_->texts);
              }));

  if (sources_.history && sources_.history->OnDisk())
    reading_ = std::make_unique<JournalReading>(sources_.history->Path(), sources_.names,
                                                &PostToGuiThread);
  if (sources_.places) kept_ = sources_.places->Load(kName);
  ShowButtons();
  ListAnew();
}

JournalWindow::~JournalWindow() {
  // The main window's end takes the journal with it.
  if (IsShown()) Remember();
}

wxWindow* JournalWindow::List() const { return list_; }

bool JournalWindow::Show(bool show) {
  // The servers' scheduled posts change without the history knowing, and
  // the blog's watch keeps its entries apart from the posts.
  if (show && !IsShown() && scheduled_) scheduled_->ListAnew();
  if (show && !IsShown()) ListNotAnnounced();
  if (show && !IsShown()) Place();
  if (!show && IsShown()) Remember();
  return wxDialog::Show(show);
}

void JournalWindow::HistoryChanged() {
  ListAnew(true);
  if (scheduled_) scheduled_->ListAnew();
  ListNotAnnounced();
}

void JournalWindow::ListNotAnnounced() {
  if (!notAnnounced_) return;
  entries_ = actions_.notAnnounced();
  notAnnounced_->Clear();
  for (const PostTexts& entry : entries_)
    notAnnounced_->Append(
        Utf8((entry.title.empty() ? entry.url : entry.title) + " — " + entry.url));
  const bool any = !entries_.empty();
  notAnnouncedCaption_->Show(any);
  notAnnounced_->Show(any);
  takeEntry_->Show(any);
  takeEntry_->Enable(notAnnounced_->GetSelection() >= 0);
  Layout();
}

void JournalWindow::ListAnew(bool keepShown) {
  const std::string words = filter_->GetValue().utf8_string();
  listed_ = false;
  failure_.clear();
  // The history changed under a list the user may be scrolled far down:
  // the list stays as it is until the new one is read whole, so that it
  // neither shrinks to a first page nor jumps back to the top.
  replacing_ = keepShown && !lines_.empty();
  incoming_.clear();
  if (!replacing_) status_->SetLabelText(Utf8("Читается история…"));
  if (reading_) {
    reading_->List(words, [this](const JournalListing& page) { Guarded([&] { OnPage(page); })(); });
    return;
  }
  // In memory: at most one run's posts, read here at once.
  JournalQuery query{words, std::nullopt, 1000};
  bool first = true;
  for (;;) {
    JournalListing listing;
    listing.first = first;
    if (sources_.history) {
      const JournalPage page = sources_.history->Journal(query);
      for (const JournalPost& post : page.posts)
        listing.lines.push_back(LineOf(post, sources_.names));
      query.after = page.next;
    }
    listing.last = !query.after;
    OnPage(listing);
    if (listing.last) return;
    first = false;
  }
}

void JournalWindow::OnPage(const JournalListing& page) {
  bool fresh = page.first;
  if (replacing_) {
    incoming_.insert(incoming_.end(), page.lines.begin(), page.lines.end());
    if (!page.last) return;
    lines_.swap(incoming_);
    incoming_.clear();
    replacing_ = false;
    fresh = true;
  } else {
    if (page.first) lines_.clear();
    lines_.insert(lines_.end(), page.lines.begin(), page.lines.end());
  }
  listed_ = page.last;
  failure_ = page.failure;
  list_->SetItemCount(static_cast<long>(lines_.size()));
  list_->Refresh();
  // The selected post stays selected when it is still listed.
  long selected = -1;
  for (std::size_t i = 0; i < lines_.size() && selectedId_ != 0; ++i)
    if (lines_[i].id == selectedId_) selected = static_cast<long>(i);
  const long now = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (selected >= 0 && now != selected) {
    list_->SetItemState(selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  } else if (selected < 0 && now >= 0 && fresh) {
    list_->SetItemState(now, 0, wxLIST_STATE_SELECTED);
  }
  if (fresh && selectedId_ != 0) {
    // Its outcomes as they are now.
    if (reading_)
      reading_->Read(selectedId_, [this](const std::optional<JournalPost>& post,
                                         const std::string& failure) { ShowPost(post, failure); });
    else if (sources_.history)
      ShowPost(sources_.history->JournalEntry(selectedId_), {});
  }
  if (!failure_.empty()) {
    status_->SetLabelText(Utf8(failure_));
  } else if (!listed_) {
    status_->SetLabelText(Utf8("Читается история…"));
  } else if (lines_.empty()) {
    status_->SetLabelText(Utf8(filter_->IsEmpty()
                                   ? "В истории пока нет постов: здесь появится каждый пост, "
                                     "открытый, заполненный или опубликованный в сервисе."
                                   : "Постов с такими словами нет."));
  } else {
    status_->SetLabelText(Utf8((filter_->IsEmpty() ? "Постов в истории: " : "Найдено постов: ") +
                               std::to_string(lines_.size())));
  }
  status_->Wrap(GetClientSize().x - 16);
}

void JournalWindow::Select(std::size_t line) {
  if (line >= lines_.size()) return;
  const long item = static_cast<long>(line);
  list_->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  list_->EnsureVisible(item);
}

void JournalWindow::OnSelected() {
  const long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (item < 0 || static_cast<std::size_t>(item) >= lines_.size()) return;
  const JournalLine& line = lines_[static_cast<std::size_t>(item)];
  // The keyboard's focus is on the list's inner window, which the reader
  // follows; the outer one is what a reader finds walking the window.
  SetAccessibleName(list_, Utf8("журнал: " + Spoken(line)));
  SetAccessibleName(RowsWindow(list_), Utf8("журнал: " + Spoken(line)));
  if (line.id == selectedId_ && shown_ && shown_->id == line.id) return;
  selectedId_ = line.id;
  if (reading_) {
    reading_->Read(selectedId_, [this](const std::optional<JournalPost>& post,
                                       const std::string& failure) { ShowPost(post, failure); });
  } else if (sources_.history) {
    ShowPost(sources_.history->JournalEntry(selectedId_), {});
  }
}

void JournalWindow::ShowPost(const std::optional<JournalPost>& post, const std::string& failure) {
  // An answer for a post selected before the one now selected.
  if (post && post->id != selectedId_) return;
  const int chosen = outcomes_->GetSelection();
  const std::string chosenService =
      shown_ && post && shown_->id == post->id && chosen >= 0 &&
              static_cast<std::size_t>(chosen) < shown_->outcomes.size()
          ? shown_->outcomes[static_cast<std::size_t>(chosen)].service
          : std::string();
  shown_ = post;
  outcomes_->Clear();
  if (!post) {
    postText_->ChangeValue(Utf8(failure.empty() ? "Этого поста в истории больше нет." : failure));
    ShowButtons();
    return;
  }
  const PostTexts& t = post->texts;
  postText_->ChangeValue(Utf8("Адрес: " + t.url + "\nЗаголовок: " + t.title +
                              "\nОписание: " + t.description + "\nМетки: " + t.tags));
  for (std::size_t i = 0; i < post->outcomes.size(); ++i) {
    outcomes_->Append(Utf8(JournalDetail(post->outcomes[i], sources_.names)));
    if (post->outcomes[i].service == chosenService) outcomes_->SetSelection(static_cast<int>(i));
  }
  ShowButtons();
}

const ServiceOutcome* JournalWindow::ChosenOutcome() const {
  if (!shown_) return nullptr;
  const auto& outcomes = shown_->outcomes;
  const int chosen = outcomes_->GetSelection();
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < outcomes.size())
    return &outcomes[static_cast<std::size_t>(chosen)];
  // None chosen: the one that can be sent again, when only one can.
  const ServiceOutcome* only = nullptr;
  for (const ServiceOutcome& outcome : outcomes)
    if (Retryable(outcome) && actions_.canRetry && actions_.canRetry(outcome.service)) {
      if (only) return nullptr;
      only = &outcome;
    }
  return only;
}

std::string JournalWindow::LinkToOpen() const {
  if (!shown_) return {};
  const int chosen = outcomes_->GetSelection();
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < shown_->outcomes.size()) {
    const ServiceOutcome& outcome = shown_->outcomes[static_cast<std::size_t>(chosen)];
    return outcome.state == OutcomeState::kPosted ? outcome.link : std::string();
  }
  for (const ServiceOutcome& outcome : shown_->outcomes)
    if (outcome.state == OutcomeState::kPosted && !outcome.link.empty()) return outcome.link;
  return {};
}

void JournalWindow::ShowButtons() {
  openLink_->Enable(!LinkToOpen().empty());
  const ServiceOutcome* chosen = ChosenOutcome();
  retry_->Enable(chosen && Retryable(*chosen) && actions_.canRetry &&
                 actions_.canRetry(chosen->service));
  take_->Enable(shown_.has_value());
}

void JournalWindow::Place() {
  wxRect place;
  if (kept_) {
    place = wxRect(kept_->x, kept_->y, std::max(kept_->width.value_or(0), fitted_.x),
                   std::max(kept_->height.value_or(0), fitted_.y));
    if (!kept_->width) place.SetSize(fitted_);
    const wxRect area = ScreenArea(place.GetPosition() + place.GetSize() / 2);
    const ScreenRect within = WithinScreen({place.x, place.y, place.width, place.height},
                                           {area.x, area.y, area.width, area.height});
    place = wxRect(within.x, within.y, within.width, within.height);
    SetSize(place);
    return;
  }
  if (GetParent()) CentreOnParent();
}

void JournalWindow::Remember() {
  const wxRect now = GetRect();
  PreviewPlace place{now.x, now.y};
  // A size other than the content's own is the user's: it is kept too.
  if (now.GetSize() != fitted_) {
    place.width = now.width;
    place.height = now.height;
  }
  kept_ = place;
  if (sources_.places) sources_.places->Save(kName, place);
}

}  // namespace quillbay
