#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "teaching/teaching.h"

namespace quillbay {

class WebKitBrowserHost;

// What a teaching tells the window.
struct TeachingHooks {
  std::function<void(const std::string& question)> ask;
  // Every text was asked and the fields found were checked on the page.
  std::function<void(const TeachingRound& round)> taught;
  // The teaching ended without fields to save; `why` is for the blogger.
  std::function<void(const std::string& why)> failed;
  // The teaching is over however it ended: the bar goes.
  std::function<void()> ended;
};

// One teaching on the page on show: asks the page for the field of each
// text in turn, one script call per question, and checks the fields found
// before handing them on. It belongs to the page it started on; once another
// page has come, answers of the old one count for nothing.
class TeachingSession {
 public:
  TeachingSession(WebKitBrowserHost& browser, TeachingHooks hooks);
  ~TeachingSession();
  TeachingSession(const TeachingSession&) = delete;
  TeachingSession& operator=(const TeachingSession&) = delete;

  // Starts on the page on show; false (and nothing starts) when it is not
  // an http or https page. A teaching under way starts again.
  bool Start();
  bool Active() const { return round_.has_value(); }

  // The page has no field for the text asked for.
  void Skip();
  // Ends the teaching; nothing is handed on.
  void Cancel();
  // A page has finished loading: a teaching of another page ends.
  void PageLoaded();

 private:
  void Ask();
  void OnAnswer(const PickAnswer& answer);
  void Check();
  // Ends the teaching on the page: the outline and the page's listeners go.
  void Finish();
  // Runs `handle` with the page's answer to `request` unless the teaching
  // has moved on (another question, another page, the end) by then.
  void Call(const std::string& request,
            std::function<void(bool failed, const std::string&)> handle);

  WebKitBrowserHost& browser_;
  TeachingHooks hooks_;
  std::optional<TeachingRound> round_;
  std::uint64_t page_ = 0;
  std::uint64_t question_ = 0;  // changes with every question and at the end
  std::string hint_;            // said before the next question
  std::string pickedLast_;      // the selector of the field picked last: Tab goes on from it
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillbay
