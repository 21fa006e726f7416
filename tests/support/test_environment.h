#pragma once
#include <string>

namespace quillbay::test {

// Points HOME and the XDG folders at a fresh temporary folder, so that no test
// reads or writes the user settings or WebKit's cache of this machine. Called
// first thing in every test program's main().
void IsolateUserFolders();

// Removes the temporary home with everything in it; called last in main().
void RemoveUserFolders();

// The temporary home made by IsolateUserFolders().
const std::string& TestHome();

// A new empty folder below the temporary home.
std::string MakeTempDir(const std::string& hint);

}  // namespace quillbay::test
