// The main window's side of the journal: made on first use over the one
// history, its buttons wired to the view, the networks' parts and the
// window's four fields.
#include <wx/checkbox.h>

#include <iostream>

#include "page_reading/post_reading_ui.h"
#include "posting/journal_window_ui.h"
#include "posting/publishing_window_ui.h"
#include "window/main_window_ui.h"

namespace quillbay {

JournalWindow* MainWindow::Journal() {
  if (journal_) return journal_;
  JournalSources sources;
  sources.history = history_.get();
  for (const LineupEntry& entry : lineup_->All()) sources.names[entry.id] = entry.name;
  sources.places = services_.previewPlaces;
  JournalActions actions;
  actions.openLink = [this](const std::string& link) { browser_->Navigate(link); };
  actions.canRetry = [this](const std::string& service) {
    const NetworkPart* network = NetworkOf(service);
    return network && network->Connected();
  };
  actions.retry = [this](const JournalPost& post, const std::string& service) {
    RetryFromJournal(post.texts, service);
  };
  actions.takeIntoFields = [this](const PostTexts& texts) { postReading_->TakeTexts(texts); };
  actions.scheduled = ScheduledActions();
  actions.notAnnounced = [this] {
    std::vector<PostTexts> entries;
    if (!history_ || choices_.blogAddress.empty()) return entries;
    try {
      for (const SeenEntry& entry :
           history_->EntriesIn(choices_.blogAddress, SeenEntry::State::kNotAnnounced))
        entries.push_back(entry.texts);
    } catch (const HistoryError& e) {
      std::cerr << "the blog's entries not announced could not be read: " << e.what() << '\n';
    }
    return entries;
  };
  journal_ = new JournalWindow(this, std::move(sources), std::move(actions));
  return journal_;
}

void MainWindow::RetryFromJournal(const PostTexts& texts, const std::string& service) {
  const LineupEntry* entry = lineup_->Find(service);
  NetworkPart* network = NetworkOf(service);
  if (!entry || !entry->fromCatalogue || !network || !network->Connected()) return;
  PublishingWindow* window = PublishingWindowMade();
  // The network's row with the old post's texts; the other rows keep theirs.
  // A row still sending is left as it is, and is not sent again.
  network->ShowInPublishing(*entry->fromCatalogue, texts);
  ShowRoundServices();
  window->Present(service);
  // The user asked for this network by name: its row goes even if it had
  // been unticked. The part's rules stand: the key kept before the request,
  // a post that may have been made looked up or asked about first.
  if (PostRow* row = window->RowOf(service)) row->Tick()->SetValue(true);
  if (network->CanPublish()) network->Publish();
}

void MainWindow::ShowJournal() {
  JournalWindow* journal = Journal();
  journal->Show();
  journal->Raise();
}

}  // namespace quillbay
