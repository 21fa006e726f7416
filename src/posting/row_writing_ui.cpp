#include "posting/row_writing_ui.h"

#include <utility>

namespace quillbay {

RowWriting::RowWriting(std::string id, Kept kept, Keep keep)
    : id_(std::move(id)), kept_(std::move(kept)), keep_(std::move(keep)) {}

void RowWriting::Allow(PostRowActions& actions, std::function<void(const std::string&)> written,
                       std::function<void()> reverted) const {
  if (!kept_ || !keep_) return;
  actions.edited = std::move(written);
  actions.revert = std::move(reverted);
}

std::optional<std::string> RowWriting::Written() const {
  return kept_ ? kept_(id_) : std::nullopt;
}

void RowWriting::Write(const std::string& text, const std::string& templateText) const {
  if (!keep_) return;
  if (text == templateText)
    keep_(id_, std::nullopt);
  else
    keep_(id_, text);
}

void RowWriting::Revert() const {
  if (keep_) keep_(id_, std::nullopt);
}

void RowWriting::ShowWritten(RowContent& content, const std::string& written,
                             const std::vector<std::string>& problems) {
  content.text = written;
  content.fits = problems.empty();
  if (!problems.empty()) content.tooLong = problems.front();
}

void RowWriting::ShowCount(PostRow& row, const std::string& count,
                           const std::vector<std::string>& problems,
                           const std::function<void(const std::string&)>& tell) {
  row.ShowCount(count, problems.empty());
  if (!problems.empty()) {
    if (row.NoticeText() != problems.front()) tell(problems.front());
    said_ = problems.front();
  } else if (!said_.empty()) {
    if (row.NoticeText() == said_) tell(std::string());
    said_.clear();
  }
}

}  // namespace quillbay
