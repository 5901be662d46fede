// The development trace: a character screen of 80 x 25 cells that the engine
// writes to while the trace flag is set (the user interface toggles the flag
// between 0 and 9).  Callers test the flag before tracing.
#pragma once

extern int trace_flag;

// Formats into a 440-byte buffer and writes the text to the trace screen;
// returns the number of characters written.
int debug_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a fixed text to the trace while the trace flag is set.
inline void trace_text(const char* text) {
  if (trace_flag) debug_trace("%s", text);
}

// Appends an entry (the local time, then the message) to the debug log, the
// file named by the DEBUG_FILENAME setting; nothing when that is empty.
// Returns 0.
int debug_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
