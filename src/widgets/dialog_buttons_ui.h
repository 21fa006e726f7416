#pragma once

class wxDialog;
class wxSizer;

namespace quillbay {

// Ends a dialog's row of buttons with "Закрыть" at its right end: the button
// and Esc hide the dialog, which its owner keeps for the next showing.
void AddCloseButton(wxDialog& dialog, wxSizer& buttons);

}  // namespace quillbay
