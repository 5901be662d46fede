// The conventions that the entries of the chart handle interface follow
// around their engine work.
//
// Guarded: while the work runs, the process-wide handler for failed object
// allocations is removed, so that a failed allocation ends the work instead
// of calling whatever the user interface installed; the entry then returns
// its failure value, nothing escapes the interface, and the caller's
// handler is back in place on every path.
//
// Poll: the abort flag of an earlier drawing is cleared before the work.
#pragma once

#include <new>

#include "engine/pipeline/handle_interface.h"

enum EntryConventions : unsigned {
  ENTRY_PLAIN = 0,
  ENTRY_GUARDED = 1,
  ENTRY_POLL = 2,
};

// Removes the failed-allocation handler for the life of the scope.
class AllocationGuard {
 public:
  AllocationGuard() : saved_(std::set_new_handler(nullptr)) {}
  ~AllocationGuard() { std::set_new_handler(saved_); }
  AllocationGuard(const AllocationGuard&) = delete;
  AllocationGuard& operator=(const AllocationGuard&) = delete;

 private:
  std::new_handler saved_;
};

// Runs the work of an entry under its conventions; failure is what the
// entry returns when guarded work fails.
template <typename Result, typename Work>
Result run_entry(unsigned conventions, Result failure, Work&& work) {
  if (conventions & ENTRY_POLL) abort_check(nullptr);
  if (!(conventions & ENTRY_GUARDED)) return work();
  AllocationGuard guard;
  try {
    return work();
  } catch (...) {
    return failure;
  }
}
