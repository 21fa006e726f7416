#pragma once

namespace quillbay {

class MainWindow;
class NameDialog;

// The roles and names of the main window's and the name dialog's controls.
// Labels and flat buttons name themselves after their captions; this adds
// the logo buttons' service names, the links' role and the fields' labels.
void DescribeMainWindow(MainWindow& form);
void DescribeNameDialog(NameDialog& dialog);

}  // namespace quillbay
