#pragma once
#include <functional>
#include <string>

namespace quillbay {

enum class BoxKind {
  kError,   // the standard error box: error icon, OK button
  kNotice,  // a notice of the fill command: OK button
  kOffer,   // a notice with a button that leads to where it can be mended
};

// Tests answer message boxes through this hook instead of a person: while a
// hook is set, boxes are handed to it and not shown.
using MessageBoxHook =
    std::function<void(BoxKind kind, const std::string& caption, const std::string& text)>;
void SetMessageBoxHook(MessageBoxHook hook);

// The standard error box for a failure that escaped a handler: captioned
// with the application title, the message with its closing full stop. Modal; the
// program goes on when it is closed.
void ShowErrorBox(const std::string& message);

// A modal notice with one OK button, captioned with the application title.
void ShowNoticeBox(const std::string& message);

// A modal notice, captioned with the application title, that offers
// `action` (a button) beside closing it. True when the action was chosen.
// While a hook is set, the hook sees it as kOffer and the answer is the one
// set by SetOfferAnswer (by default: closed).
bool ShowOfferBox(const std::string& message, const std::string& action);
void SetOfferAnswer(bool takeAction);

// A modal question with two answers, each a button, captioned with the
// application title; closing it answers neither. While a hook is set, the
// hook sees it as kOffer and SetOfferAnswer's answer is taken: true the
// first, false the second.
enum class ChoiceAnswer { kFirst, kSecond, kNeither };
ChoiceAnswer ShowChoiceBox(const std::string& message, const std::string& first,
                           const std::string& second);

// Makes the standard error box the end of every reported failure.
void InstallErrorBoxAsFailureReporter();

}  // namespace quillbay
