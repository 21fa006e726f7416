#pragma once
#include <cstddef>
#include <functional>

namespace quillbay {

// libcurl's global state, made once before the first request and cleaned up
// once when the program ends, after every request thread has ended: a
// thread still inside libcurl at its global cleanup would use freed state.

// Makes the global state if it is not made yet; false when libcurl refused.
// Safe to call from any thread.
bool UseCurlLibrary();

// Runs `work` on a thread of its own that the library's end waits for. The
// thread is joined when a later one starts after it has finished, or at
// the end. Returns false, running nothing, when no thread could be made.
bool StartCurlWorker(std::function<void()> work);

// Runs `stop` at the library's end before its threads are waited for:
// what a thread may wait on outside libcurl (the desktop's keyring) is
// told to give up there, so that the end does not wait for it. Safe to call
// from any thread.
void BeforeCurlWorkersJoined(std::function<void()> stop);

// How many of the threads started so far have not finished yet.
std::size_t CurlWorkersRunning();

}  // namespace quillbay
