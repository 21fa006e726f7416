#pragma once
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "browser/browser_host.h"

namespace quillbay::test {

// A small in-memory page behind the browser host's interface: elements by id
// (or by a CSS selector, written as the element's key) with a value and a
// style.display, and a number of elements named "Submit". An element may
// refuse a typed text (disabled, read-only, not a text field) or lose it to
// the page's own script (reset), as a real page reports it.
// A step runs on the page when it is sent and logs every operation that
// reached an element; its answer waits, as the engine's does, until Settle()
// plays the event loop's part. A page changed meanwhile (NewPage, Navigate)
// drops the answer, as the real host does.
class FakeDom : public BrowserHost {
 public:
  struct Element {
    std::string value;
    std::string display;
    std::optional<PageProblem::Kind> problem;  // what becomes of a typed text
  };

  std::map<std::string, Element> elements;
  int submitCount = 0;
  // "value <id>=<text>", "type <id>=<text>", "click <i>", "display <id>=<v>"
  std::vector<std::string> log;
  std::vector<std::string> navigations;
  std::vector<std::string> written;
  std::function<void(int)> onClick;  // e.g. a submit that loads the next page
  BeforeNavigateHandler beforeNavigate;
  int stepsSent = 0;
  // Selectors the engine would throw a SyntaxError for.
  std::set<std::string> badSelectors;

  void AddElements(std::initializer_list<const char*> ids) {
    for (const char* id : ids) elements[id];
  }

  void Navigate(const std::string& address) override {
    navigations.push_back(address);
    NewPage();
  }
  void WriteDocument(const std::string& html) override {
    written.push_back(html);
    NewPage();
  }
  void SetBeforeNavigate(BeforeNavigateHandler handler) override {
    beforeNavigate = std::move(handler);
  }
  std::uint64_t PageSerial() const override { return serial_; }

  // Another page is on show from now on.
  void NewPage() { ++serial_; }

  void RunPageStep(const PageStep& step, PageStepDone done) override {
    ++stepsSent;
    pending_.push_back({serial_, Perform(step), std::move(done)});
  }

  // Delivers the answers of the steps sent so far, and of those that their
  // answers send.
  void Settle() {
    while (!pending_.empty()) {
      Pending next = std::move(pending_.front());
      pending_.pop_front();
      if (next.serial != serial_) next.answer = PageStepAnswer::Dropped();
      ++answering_;
      next.done(next.answer);
      --answering_;
    }
  }
  bool AnswerDue() const { return !pending_.empty(); }
  // Whether a step's answer is being handed over now: the engine's callback
  // is on the stack.
  bool Answering() const { return answering_ > 0; }

 private:
  struct Pending {
    std::uint64_t serial;
    PageStepAnswer answer;
    PageStepDone done;
  };

  PageStepAnswer Perform(const PageStep& step) {
    PageStepAnswer answer;
    for (const PageOperation& op : step.operations) {
      if (op.kind == PageOperation::Kind::kClick) {
        if (op.target.by != PageTarget::By::kName || op.target.key != "Submit" ||
            op.target.index < 0 || op.target.index >= submitCount) {
          answer.failure = "no element named " + op.target.key;
          return answer;
        }
        log.push_back("click " + std::to_string(op.target.index));
        if (onClick) onClick(op.target.index);
      } else {
        const auto element = elements.find(op.target.key);
        // A typed text's field that is not there is reported and the step
        // goes on, as the step script does.
        if (op.kind == PageOperation::Kind::kType &&
            (badSelectors.contains(op.target.key) || element == elements.end())) {
          answer.problems.push_back({answer.done, badSelectors.contains(op.target.key)
                                                      ? PageProblem::Kind::kBadSelector
                                                      : PageProblem::Kind::kMissing});
          ++answer.done;
          continue;
        }
        // A selector finds the element kept under its own text.
        if (op.target.by == PageTarget::By::kName || element == elements.end()) {
          answer.failure = "no element with id " + op.target.key;
          return answer;
        }
        if (op.kind == PageOperation::Kind::kType) {
          Type(element->second, op, answer);
        } else {
          const bool write = op.kind == PageOperation::Kind::kWrite;
          (write ? element->second.value : element->second.display) = op.text;
          log.push_back((write ? "value " : "display ") + op.target.key + "=" + op.text);
        }
      }
      ++answer.done;
    }
    return answer;
  }

  void Type(Element& element, const PageOperation& op, PageStepAnswer& answer) {
    const auto problem = element.problem;
    if (problem) answer.problems.push_back({answer.done, *problem});
    // A page's reset comes after the text reached the field.
    if (problem && problem != PageProblem::Kind::kReset) return;
    log.push_back("type " + op.target.key + "=" + op.text);
    if (!problem) element.value = op.text;
  }

  std::uint64_t serial_ = 0;
  int answering_ = 0;
  std::deque<Pending> pending_;
};

}  // namespace quillbay::test
