/*
 * Reads the system clock for the time of day and the steady clock, whose zero is arbitrary, for
 * intervals.
 */
#include "platform/system/clock.h"

#include <chrono>

namespace platform {

double ut_now_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

int64_t steady_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
