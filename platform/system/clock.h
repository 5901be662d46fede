// "Now" for the chart is Universal Time from the system clock (the engine
// adds its TOFFSET setting); time-outs and deadlines use a steady clock that
// never jumps.
#pragma once

#include <cstdint>

namespace platform {

// Seconds since 1970-01-01 00:00 UT, with fractions.
double ut_now_seconds();

// Milliseconds on a steady clock, for measuring intervals only.
int64_t steady_ms();

// A point on the steady clock some milliseconds ahead.
class Deadline {
 public:
  explicit Deadline(int64_t ms_from_now) : end_(steady_ms() + ms_from_now) {}
  bool expired() const { return steady_ms() >= end_; }
  int64_t remaining_ms() const {
    int64_t left = end_ - steady_ms();
    return left > 0 ? left : 0;
  }

 private:
  int64_t end_;
};

}  // namespace platform
