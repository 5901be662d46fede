// The converter of a region query's answer: the service's tab-separated
// table becomes fixed-column lines that the chart reads as a user catalogue
// ("skyfetch.dat").  Lines 1 and 2 of the answer are headers; the data ends
// at a line that begins "[EOD]" or at the end of the answer.
#pragma once

#include <string>
#include <string_view>

// Result of ConvertQueryResult when the output cannot be written.
constexpr int CONVERT_OUTPUT_FAILED = -2;
// Result of ConvertQueryResult when the input cannot be opened.
constexpr int CONVERT_INPUT_FAILED = -1;
// Result of ConvertQueryResult when the input is not the service's table.
constexpr int CONVERT_NOT_A_TABLE = -3;

// Whether an answer is the region service's table: text (no bytes below a
// blank but tab, CR and LF), a first header line of tab-separated column
// names, and a tab in every data line that is not blank (up to "[EOD]").
// False with the first line that is not (from 1) in *line.
bool is_query_table(std::string_view answer, long* line);

// One data line (with its line end, if any) in its converted form.
std::string convert_query_line(std::string_view line);

// The converted data lines of a whole answer.
std::string convert_query_text(std::string_view answer);

// Converts the answer in `input` and writes it to `output`, after the old
// contents when `mode` begins with 'a' ("ab"), else in their place.  The
// output is replaced in one step, so a failure leaves it as it was.  0;
// CONVERT_INPUT_FAILED when the input cannot be opened or read;
// CONVERT_NOT_A_TABLE (nothing written) when it is not the service's table
// (is_query_table); CONVERT_OUTPUT_FAILED when the output cannot be
// written.
int ConvertQueryResult(const char* output, const char* input, const char* mode);
