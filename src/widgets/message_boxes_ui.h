#pragma once
#include <functional>
#include <string>

namespace quillbay {

enum class BoxKind {
  kError,   // the standard error box: error icon, OK button
  kNotice,  // a notice of the fill command: OK button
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

// Makes the standard error box the end of every reported failure.
void InstallErrorBoxAsFailureReporter();

}  // namespace quillbay
