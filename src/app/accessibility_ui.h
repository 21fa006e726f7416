#pragma once

namespace quillbay {

class TForm1;
class TForm2;

// The roles and names of the main window's and the name dialog's controls.
// Labels and flat buttons name themselves after their captions; this adds
// the logo buttons' service names, the links' role and the fields' labels.
void DescribeMainWindow(TForm1& form);
void DescribeNameDialog(TForm2& dialog);

}  // namespace quillbay
