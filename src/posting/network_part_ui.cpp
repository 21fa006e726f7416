#include "posting/network_part_ui.h"

#include <iostream>

#include "widgets/event_loop_ui.h"
#include "widgets/message_boxes_ui.h"

namespace quillbay {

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
