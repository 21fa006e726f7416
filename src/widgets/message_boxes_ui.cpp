#include "widgets/message_boxes_ui.h"

#include <wx/msgdlg.h>

#include <utility>

#include "common/app_error.h"
#include "common/failure_report.h"
#include "common/product.h"

namespace quillbay {
namespace {

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

void Show(BoxKind kind, const std::string& text) {
  if (Hook()) {
    Hook()(kind, kApplicationTitle, text);
    return;
  }
  const long style = wxOK | (kind == BoxKind::kError ? wxICON_ERROR : wxICON_NONE);
  wxMessageDialog box(nullptr, wxString::FromUTF8(text), wxString::FromUTF8(kApplicationTitle),
                      style);
  box.ShowModal();
}

bool& OfferAnswer() {
  static bool take = false;
  return take;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

void SetOfferAnswer(bool takeAction) { OfferAnswer() = takeAction; }

bool ShowOfferBox(const std::string& message, const std::string& action) {
  if (Hook()) {
    Hook()(BoxKind::kOffer, kApplicationTitle, message);
    return OfferAnswer();
  }
  wxMessageDialog box(nullptr, wxString::FromUTF8(message), wxString::FromUTF8(kApplicationTitle),
                      wxYES_NO | wxYES_DEFAULT | wxICON_NONE);
  box.SetYesNoLabels(wxString::FromUTF8(action), wxString::FromUTF8("Закрыть"));
  return box.ShowModal() == wxID_YES;
}

ChoiceAnswer ShowChoiceBox(const std::string& message, const std::string& first,
                           const std::string& second) {
  if (Hook()) {
    Hook()(BoxKind::kOffer, kApplicationTitle, message);
    return OfferAnswer() ? ChoiceAnswer::kFirst : ChoiceAnswer::kSecond;
  }
  wxMessageDialog box(nullptr, wxString::FromUTF8(message), wxString::FromUTF8(kApplicationTitle),
                      wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_NONE);
  box.SetYesNoCancelLabels(wxString::FromUTF8(first), wxString::FromUTF8(second),
                           wxString::FromUTF8("Закрыть"));
  switch (box.ShowModal()) {
    case wxID_YES:
      return ChoiceAnswer::kFirst;
    case wxID_NO:
      return ChoiceAnswer::kSecond;
    default:
      return ChoiceAnswer::kNeither;
  }
}

void ShowErrorBox(const std::string& message) { Show(BoxKind::kError, ErrorBoxText(message)); }

void ShowNoticeBox(const std::string& message) { Show(BoxKind::kNotice, message); }

void InstallErrorBoxAsFailureReporter() { SetFailureReporter(&ShowErrorBox); }

}  // namespace quillbay
