#pragma once

namespace quillbay {

class MainWindow;

// The roles and names of the main window's controls. Labels and flat buttons
// name themselves after their captions; this adds the logo buttons' service
// names, the links' role and the fields' labels.
void DescribeMainWindow(MainWindow& window);

}  // namespace quillbay
