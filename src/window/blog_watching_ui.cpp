#include "window/blog_watching_ui.h"

#include <wx/button.h>
#include <wx/notifmsg.h>
#include <wx/sizer.h>
#include <wx/window.h>

#include <iostream>
#include <utility>

#include "adverts/background_http_client.h"
#include "look/window_style_ui.h"
#include "reading/page_fill.h"
#include "widgets/event_loop_ui.h"
#include "widgets/guarded_ui.h"

namespace quillbay {
namespace {

// libnotify names a notification's actions by these numbers, as text.
constexpr int kAnnounceAction = 1001;
constexpr int kLaterAction = 1002;
// The clocks are compared, and a due check started, this often; the checks
// themselves are 15 minutes apart, or further after failures.
constexpr int kTickMs = 60 * 1000;

std::string NewEntryText(const std::string& title) { return "Новая запись в блоге: " + title; }

}  // namespace

NewEntryBar::NewEntryBar(wxWindow* parent) : PageBar(parent, "NewEntryBar", "NewEntryMessage") {
  announce_ = new wxButton(this, wxID_ANY, Utf8("объявить"), wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "NewEntryAnnounce");
  later_ = new wxButton(this, wxID_ANY, Utf8("позже"), wxDefaultPosition, wxDefaultSize, 0,
                        wxDefaultValidator, "NewEntryLater");
  AddControl(announce_);
  AddControl(later_);
}

void NewEntryBar::Tell(const std::string& title) { ShowText(Utf8(NewEntryText(title))); }

void NewEntryBar::Close() {
  Hide();
  GetParent()->Layout();
}

BlogWatching::BlogWatching(wxWindow* window, wxSizer* pageColumn, std::size_t barIndex,
                           PostHistory* history, Hooks hooks)
    : window_(window),
      hooks_(std::move(hooks)),
      ownHistory_(history ? nullptr : PostHistory::OpenInMemory()),
      client_(std::make_unique<BackgroundHttpClient>(&PostToGuiThread)),
      watch_(std::make_unique<FeedWatch>(*client_, history ? *history : *ownHistory_,
                                         &FeedWatch::SystemSeconds, kBlogFeedBounds,
                                         &PostToGuiThread)) {
  bar_ = new NewEntryBar(pageColumn->GetContainingWindow());
  pageColumn->Insert(barIndex, bar_, 0, wxEXPAND);
  bar_->AnnounceButton()->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) {
                                 if (onBar_.empty()) return;
                                 const PostTexts texts = onBar_.front();
                                 onBar_.pop_front();
                                 ShowNextOnBar();
                                 Announce(texts);
                               }));
  bar_->LaterButton()->Bind(wxEVT_BUTTON, Guarded([this](wxCommandEvent&) {
                              if (!onBar_.empty()) onBar_.pop_front();
                              ShowNextOnBar();
                            }));
  tick_.Bind(wxEVT_TIMER, Guarded([this](wxTimerEvent&) { Tick(); }));
}

BlogWatching::~BlogWatching() {
  *alive_ = false;
  tick_.Stop();
}

void BlogWatching::SetBlog(const std::string& blogAddress) {
  if (blogAddress == watch_->Blog()) return;
  watch_->SetBlog(blogAddress);
  if (on_) Check();
}

void BlogWatching::SetOn(bool on, bool fresh) {
  on_ = on;
  if (!on) {
    tick_.Stop();
  } else {
    if (fresh) watch_->BeginAfresh();
    wake_.Woke(wall_(), monotonic_());
    tick_.Start(kTickMs);
    Check();
  }
  if (hooks_.statusChanged) hooks_.statusChanged();
}

void BlogWatching::CheckNow() {
  watch_->DueNow();
  Check();
}

std::string BlogWatching::Status() const { return on_ ? watch_->Status() : std::string(); }

void BlogWatching::SetClocks(WallClock wall, MonotonicClock monotonic) {
  wall_ = std::move(wall);
  monotonic_ = std::move(monotonic);
  wake_ = WakeNotice();
  wake_.Woke(wall_(), monotonic_());
}

void BlogWatching::Tick() {
  // Timers stand still while the computer sleeps; the wall clock does not.
  if (wake_.Woke(wall_(), monotonic_())) watch_->DueNow();
  Check();
}

void BlogWatching::Check() {
  if (!on_) return;
  std::weak_ptr<bool> alive = alive_;
  watch_->CheckIfDue([this, alive](const WatchOutcome& outcome) {
    if (alive.expired()) return;
    Guarded([&] { OnChecked(outcome); })();
  });
}

void BlogWatching::OnChecked(const WatchOutcome& outcome) {
  ++checksDone_;
  if (on_ && !outcome.announced.empty()) {
    for (const FeedPost& post : outcome.announced) Tell(post);
    std::vector<PostTexts> entries;
    for (const FeedPost& post : outcome.announced) entries.push_back(TextsOfFeedPost(post));
    if (hooks_.newEntries) hooks_.newEntries(entries);
  }
  if (hooks_.statusChanged) hooks_.statusChanged();
}

void BlogWatching::Tell(const FeedPost& post) {
  const PostTexts texts = TextsOfFeedPost(post);
  auto notice = std::make_unique<wxNotificationMessage>(Utf8(NewEntryText(post.title)),
                                                        Utf8(post.address), window_);
  notice->AddAction(kAnnounceAction, Utf8("объявить"));
  notice->AddAction(kLaterAction, Utf8("позже"));
  const int id = ++nextNotice_;
  notice->Bind(wxEVT_NOTIFICATION_MESSAGE_ACTION, Guarded([this, id, texts](wxCommandEvent& e) {
                 if (e.GetId() == kAnnounceAction) Announce(texts);
                 Forget(id);
               }));
  // GTK's notifications report no click on their body today; toolkits that
  // do get the same as "объявить".
  notice->Bind(wxEVT_NOTIFICATION_MESSAGE_CLICK, Guarded([this, id, texts](wxCommandEvent&) {
                 Announce(texts);
                 Forget(id);
               }));
  notice->Bind(wxEVT_NOTIFICATION_MESSAGE_DISMISSED,
               Guarded([this, id](wxCommandEvent&) { Forget(id); }));
  // It stays until the user answers it: an entry is announced when the
  // blogger is back, not when a timeout says.
  if (notice->Show(wxNotificationMessage::Timeout_Never)) {
    notices_[id] = std::move(notice);
    return;
  }
  std::cerr << "quillbay: no desktop notification could be shown; the window tells of the entry\n";
  onBar_.push_back(texts);
  if (onBar_.size() == 1) ShowNextOnBar();
}

void BlogWatching::ShowNextOnBar() {
  if (onBar_.empty()) {
    bar_->Close();
    return;
  }
  bar_->Tell(onBar_.front().title);
}

void BlogWatching::Announce(const PostTexts& texts) {
  if (hooks_.takeEntry) hooks_.takeEntry(texts);
  if (hooks_.bringForward) hooks_.bringForward();
  if (hooks_.openPublishing) hooks_.openPublishing();
}

void BlogWatching::Forget(int notice) {
  // Not from within the notification's own handler.
  std::weak_ptr<bool> alive = alive_;
  PostToGuiThread([this, alive, notice] {
    if (!alive.expired()) notices_.erase(notice);
  });
}

}  // namespace quillbay
