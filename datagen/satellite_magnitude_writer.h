// The standard-magnitude table of artificial satellites, "vsop\satvix.bin"
// (the layout is described in solar/satellites/artificial_satellites.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SatvixEntry {
  uint32_t number;  // catalogue number
  int tenths;       // standard magnitude, tenths (-128..127)
};

// The file's bytes, the entries sorted by catalogue number.
std::string satvix_bytes(std::vector<SatvixEntry> entries);
// Reads a table text: one satellite a line, "number magnitude" (a '#' starts
// a comment).  False, with the line in error, on a bad line.
bool parse_satvix_table(const std::string& text, std::vector<SatvixEntry>& out, std::string& error);
