// The compressed survey plates of the lump files: each plate is one
// H-compressed stream, expanded into a FITS image of the working folder by
// the plate expander, a program of our own that the chart starts and waits
// for (with a time limit), so that no stream, however damaged, can hold or
// end the chart.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "catalogues/images/hcompressed_stream.h"
#include "engine/runtime/data_folders.h"

// The file the plate's bytes are handed to the expander in, in the working
// folder, and the expander's name (the setting HDECOMP_PROGRAM, else found
// beside the running program).
constexpr const char* PLATE_SCRATCH_FILE = SCRATCH_FILE;
constexpr const char* PLATE_EXPANDER = "hdecomp";
// How long the chart waits for one plate.
constexpr int64_t PLATE_EXPANSION_TIMEOUT_MS = 15000;

// The expander's exit statuses.
constexpr int PLATE_EXPANDED = 0;
constexpr int PLATE_USAGE = 1;
constexpr int PLATE_UNREADABLE = 2;
constexpr int PLATE_DAMAGED = 3;
constexpr int PLATE_UNWRITTEN = 4;

// Expands the stream of `length` bytes at `offset` of the open lump file
// `lump_name` into `fits_name` (16-bit pixels with BZERO 32768, header in
// one block).  0; -1 when the stream lies outside the file, is damaged, the
// expander cannot be started or does not finish in time, or the FITS file
// cannot be written: then no file of that name is left, and the user is
// told once, with the plate named.  A plate that failed is not tried again
// in the same run.
int expand_survey_plate(std::FILE* lump, std::string_view lump_name, long offset, long length,
                        std::string_view fits_name);
