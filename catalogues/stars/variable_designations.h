// The designations of variable stars by constellation.
#pragma once

// Reads a variable-star designation ("R Leo", "V1234 Cyg" ...): its
// constellation number 0..87 and its sequence number in the constellation's
// designation scheme.  0; -1 not two words, -2 the letters are not a
// variable-star designation, -3 unknown constellation.
int parse_variable_designation(const char* text, int* constellation, int* number);
