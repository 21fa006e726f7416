#include "posting/network_part_ui.h"

#include <wx/toplevel.h>

#include <iostream>

#include "posting/publishing_window_ui.h"
#include "widgets/event_loop_ui.h"
#include "widgets/message_boxes_ui.h"

namespace quillbay {

void ShowAccountPage(wxFrame* frame, const NetworkPartServices& services, NetworkPart& part,
                     const std::function<wxWindow*()>& page) {
  AccountsDialog* dialog = nullptr;
  if (services.accountsDialog)
    dialog = services.accountsDialog();
  else if (wxWindow* made = page())
    dialog = dynamic_cast<AccountsDialog*>(wxGetTopLevelParent(made));
  else
    dialog = new AccountsDialog(frame);
  if (!dialog) return;
  if (!page()) part.AddAccountPage(*dialog);
  dialog->ShowPage(page());
}

PostRow* MakeRow(wxFrame* frame, const NetworkPartServices& services, const RowLook& look,
                 PostRowActions actions) {
  PublishingWindow* window = services.publishingWindow ? services.publishingWindow() : nullptr;
  if (!window) window = new PublishingWindow(frame, {});
  return window->AddRow(look, std::move(actions));
}

bool RowCanGo(const PostRow* row) {
  return row && row->IsShown() && row->Ticked() && row->Publishable();
}

bool ShowPublishedInRow(PostRow& row, const std::optional<ServiceOutcome>& posted) {
  if (!posted) return false;
  row.AllowPublishing(false);
  row.ShowState(RowState::kPosted, posted->link, posted->time);
  return true;
}

std::unique_ptr<PostHistory> OpenSharedHistory(const std::string& historyFile) {
  std::unique_ptr<PostHistory> history;
  if (!historyFile.empty()) {
    std::string setAside;
    history = PostHistory::Open(historyFile, &setAside);
    if (!history) std::cerr << historyFile << ": the history of posts cannot be kept\n";
    if (!setAside.empty()) {
      const std::string notice =
          "Историю публикаций не удалось прочитать; прежний файл сохранён как " + setAside +
          ", начата новая история.";
      // Once the window's start-up has gone on.
      PostToGuiThread([notice] { ShowNoticeBox(notice); });
    }
  }
  if (!history) history = PostHistory::OpenInMemory();
  return history;
}

}  // namespace quillbay
