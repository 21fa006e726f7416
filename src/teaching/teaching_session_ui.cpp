#include "teaching/teaching_session_ui.h"

#include "browser/webkit_browser_host_ui.h"

namespace quillbay {

TeachingSession::TeachingSession(WebKitBrowserHost& browser, TeachingHooks hooks)
    : browser_(browser), hooks_(std::move(hooks)) {}

TeachingSession::~TeachingSession() { alive_.reset(); }

bool TeachingSession::Start() {
  const std::string address = browser_.CurrentUri();
  if (!RecognitionPrefix(address)) return false;
  if (round_) Finish();
  round_.emplace(address);
  page_ = browser_.PageSerial();
  hint_.clear();
  pickedLast_.clear();
  Ask();
  return true;
}

void TeachingSession::Call(const std::string& request,
                           std::function<void(bool failed, const std::string&)> handle) {
  const std::uint64_t question = question_;
  std::weak_ptr<bool> alive = alive_;
  browser_.CallScript(FieldPickingScript(), request,
                      [this, alive, question,
                       handle = std::move(handle)](const WebKitBrowserHost::ScriptResult& result) {
                        if (alive.expired() || question != question_ || !round_) return;
                        if (browser_.PageSerial() != page_) return;
                        handle(result.failed, result.text);
                      });
}

void TeachingSession::Ask() {
  const auto step = round_->Step();
  if (!step) {
    Check();
    return;
  }
  ++question_;
  hooks_.ask(std::exchange(hint_, {}) + TeachingQuestion(*step));
  Call(AskRequest(pickedLast_), [this](bool failed, const std::string& text) {
    if (failed) {
      const std::string why = "Страница не дала выбрать поле: " + text;
      Finish();
      hooks_.failed(why);
      return;
    }
    OnAnswer(ReadPickAnswer(text));
  });
}

void TeachingSession::OnAnswer(const PickAnswer& answer) {
  switch (answer.kind) {
    case PickAnswer::Kind::kPicked: {
      pickedLast_ = answer.field.selector;
      InputField takenBy{};
      if (!round_->Pick(answer.field, &takenBy))
        hint_ = "Это поле уже выбрано: " + std::string(InputFieldName(takenBy)) + ". ";
      Ask();
      return;
    }
    case PickAnswer::Kind::kSkipped:
      round_->Skip();
      Ask();
      return;
    case PickAnswer::Kind::kEnded:
    case PickAnswer::Kind::kReplaced:
      // Another call of ours took the question over.
      return;
    case PickAnswer::Kind::kBroken:
      break;
  }
  Finish();
  hooks_.failed("Страница ответила непонятно; обучение прервано.");
}

// The fields found must still be there, each alone: a page that builds its
// form anew as it is used may have changed it meanwhile.
void TeachingSession::Check() {
  if (!round_->AnyPicked()) {
    Finish();
    hooks_.failed("Не выбрано ни одного поля: сервис не сохранён.");
    return;
  }
  std::vector<std::string> selectors;
  std::vector<InputField> texts;
  for (const InputField text : kTaughtTexts)
    if (const auto& picked = round_->Picked(text)) {
      selectors.push_back(picked->selector);
      texts.push_back(text);
    }
  ++question_;
  Call(CheckRequest(selectors), [this, texts, selectors](bool failed, const std::string& text) {
    const auto counts = failed ? std::nullopt : ReadCheckAnswer(text, selectors.size());
    std::string lost;
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (!counts || (*counts)[i] != 1)
        lost += (lost.empty() ? "" : ", ") + std::string(InputFieldName(texts[i]));
    if (!lost.empty()) {
      Finish();
      hooks_.failed("Поля больше не находятся на странице однозначно (" + lost +
                    "): сервис не сохранён. Научите программу ещё раз.");
      return;
    }
    const TeachingRound round = *round_;
    Finish();
    hooks_.taught(round);
  });
}

void TeachingSession::Skip() {
  if (!round_) return;
  // The page answers the waiting question "skipped"; the round goes on from
  // that answer, as it does after Esc in the page.
  browser_.CallScript(FieldPickingScript(), SkipRequest(), [](const auto&) {});
}

void TeachingSession::Cancel() {
  if (round_) Finish();
}

void TeachingSession::PageLoaded() {
  if (round_ && browser_.PageSerial() != page_) {
    round_.reset();
    ++question_;
    hooks_.ended();
    hooks_.failed("Открылась другая страница: обучение прервано.");
  }
}

void TeachingSession::Finish() {
  ++question_;
  round_.reset();
  if (browser_.PageSerial() == page_)
    browser_.CallScript(FieldPickingScript(), EndRequest(), [](const auto&) {});
  hooks_.ended();
}

}  // namespace quillbay
