#pragma once
#include <string>

class wxWindow;

namespace quillbay {

// The description screen readers announce for a control, on its GTK
// accessible object (wx 3.2 has no accessibility layer of its own on GTK).
void SetAccessibleDescription(wxWindow* window, const std::string& utf8);
std::string AccessibleDescription(wxWindow* window);

}  // namespace quillbay
