#pragma once

namespace quillbay {

// The name the desktop knows the program by (the Wayland app id, the desktop
// entry's and icon's name): set before the window toolkit starts.
void NameProgramForDesktop();

// The name people hear and read: a screen reader announces the application
// by it ("Quillbay", not the desktop id). Call it once the toolkit runs.
void NameApplicationForPeople();

}  // namespace quillbay
