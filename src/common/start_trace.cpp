#include "common/start_trace.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace quillbay {

bool StartTraceWanted() {
  static const bool wanted = std::getenv("QB_START_TRACE") != nullptr;
  return wanted;
}

void TraceStartPhase(const char* phase) {
  if (!StartTraceWanted()) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(stderr, "quillbay-trace %s %lld\n", phase,
               static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
}

}  // namespace quillbay
