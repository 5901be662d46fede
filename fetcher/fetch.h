// One HTTP fetch into a file, and the redraw notice to the window program.
#pragma once

#include <cstdint>
#include <string>

// Results of FetchUrl.
constexpr int FETCH_OK = 0;
// Not an http or https URL, or the service refused the request for want of
// credentials (401).
constexpr int FETCH_REFUSED = 1;
// Any other failure: unreachable service, an answer other than 200, a broken
// redirect, a time-out, an answer over the size limit, a file that cannot be
// written.
constexpr int FETCH_FAILED = 2;

// The largest answer taken, in bytes.
constexpr int64_t FETCH_MAX_BYTES = 1000000000;
// Time-out of a fetch that receives nothing, when the setting
// "SKYFETCH_TIMEOUT_MS" gives none.
constexpr int FETCH_DEFAULT_TIMEOUT_MS = 60000;

struct FetchOptions {
  int64_t max_bytes = FETCH_MAX_BYTES;
  // The fetch fails when nothing arrives for this long.
  int timeout_ms = FETCH_DEFAULT_TIMEOUT_MS;
  // Write the answer after the file's old contents instead of in their place.
  bool append = false;
};

// Fetches url (http or https) and writes the body of a 200 answer to the
// file `output`.  One redirect (301, 302, 303, 307, 308) is followed, to a
// target that is resolved against the request; its answer must be 200.  The
// file is replaced in one step once the whole body has arrived, so a failed
// fetch leaves it as it was and writes nothing.  Needs a QCoreApplication.
// FETCH_OK, FETCH_REFUSED or FETCH_FAILED; the reason of a failure goes to
// standard error.
int FetchUrl(const std::string& url, const char* output, const FetchOptions& options);

// The fetch time-out from the settings (FETCH_DEFAULT_TIMEOUT_MS when unset
// or not a positive number).
int fetch_timeout_ms();

// Tells the window program running on the working folder to redraw through
// the folder's local socket; nothing happens when none listens.  True when
// the notice was delivered.
bool NotifyMainWindow();
