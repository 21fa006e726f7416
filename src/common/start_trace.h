#pragma once

// When QB_START_TRACE is set in the environment, each phase of the start-up
// is written to the standard error as "quillbay-trace <phase> <µs>", the
// time on the monotonic clock (the one the start-up benchmark reads), so
// that the benchmark can show where the time between main and the start
// page on screen goes. Without the variable nothing is written.
namespace quillbay {

bool StartTraceWanted();
void TraceStartPhase(const char* phase);

}  // namespace quillbay
