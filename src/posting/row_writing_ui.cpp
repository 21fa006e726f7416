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

void RowWriting::Load(const std::string& url) {
  url_ = url;
  written_ = kept_ ? kept_(id_, url_) : std::nullopt;
}

void RowWriting::Write(const std::string& text, const std::string& templateText) {
  if (text == templateText)
    written_.reset();
  else
    written_ = text;
  if (keep_) keep_(id_, url_, written_);
}

void RowWriting::Revert() {
  written_.reset();
  if (keep_) keep_(id_, url_, std::nullopt);
}

void RowWriting::ShowWritten(RowContent& content, const std::string& written,
                             const std::vector<std::string>& problems) {
  content.text = written;
  content.written = true;
  content.fits = problems.empty();
  if (!problems.empty()) content.tooLong = problems.front();
}

void RowWriting::ShowCount(PostRow& row, const std::string& count,
                           const std::vector<std::string>& problems,
                           const std::function<void(const std::string&)>& tell) {
  row.ShowCount(count, problems.empty());
  row.ShowWritten(written_.has_value());
  if (!problems.empty()) {
    if (row.NoticeText() != problems.front()) tell(problems.front());
    said_ = problems.front();
  } else if (!said_.empty()) {
    if (row.NoticeText() == said_) tell(std::string());
    said_.clear();
  }
}

}  // namespace quillbay
