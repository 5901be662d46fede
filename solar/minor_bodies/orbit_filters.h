// The filter expressions of the ASTFILTER setting, with which the user
// restricts the comets and asteroids drawn by their orbits and places.
//
// A filter expression is outside text.  It is compiled into at most
// FILTER_MAX_TOKENS tokens and reduced by three fixed steps without any
// recursion; nothing in it can name a file, a command or a function.
//
//   a < 1.3 & q > 0.9        comparisons of the variables and numbers below
//   (x > 10) & (x < 20)      parentheses around any one token are dropped
//   e > 0.9 | i > 60 & d < 1  '&' and '|' combine strictly from left to right
//
// A '-' always starts a number, so "a-1" is the variable a and the number
// -1.  There is no arithmetic.
#pragma once

#include <cstdint>

struct OrbitElements;

// ---------------------------------------------------------------- filter expressions

// Kinds of FilterToken besides the operator characters '<', '>', '=', '|',
// '&', '(' and ')', and the variables 0..6 (the index of their letter in
// FILTER_VARIABLE_LETTERS).
inline constexpr uint8_t FILTER_VALUE = 'v';
inline constexpr uint8_t FILTER_TRUTH = 'b';

struct FilterToken {
  uint8_t kind;
  double value;
};

// The variables of an object, in this order: semi-major axis (AU),
// eccentricity, inclination (degrees), perihelion distance (AU), distance
// from the observer (AU), right ascension (degrees 0..360), declination
// (degrees).
inline constexpr const char* FILTER_VARIABLE_LETTERS = "aeiqdxy";
inline constexpr int FILTER_VARIABLE_COUNT = 7;
struct FilterVariables {
  double values[FILTER_VARIABLE_COUNT];
};

// The variables of an orbit record seen from the observer at distance
// (AU) in the direction place (reversed RA, dec; radians): a is the record's
// semi-major axis (0 for a parabola, negative for a hyperbola).
void orbit_filter_variables(const OrbitElements* orbit, double distance, const double place[2],
                            FilterVariables* out);

inline constexpr int FILTER_MAX_TOKENS = 30;

// Why compile_filter refused a text.
enum FilterRefusal : int {
  FILTER_ACCEPTED = 0,
  FILTER_UNKNOWN_CHARACTER,
  FILTER_TOO_MANY_TOKENS,
  FILTER_BAD_NUMBER,  // no digits, not finite, hexadecimal
  FILTER_EMPTY,
};

// The tokens of the expression in a checked-heap block of count + 1 tokens
// (free it with MEM_FREE), or null with *count 0 when the text cannot be
// compiled: an unknown character, more than FILTER_MAX_TOKENS tokens, a
// number that does not read (a bare "-" or ".", a hexadecimal number, an
// infinity or a NaN) or no token at all.  A refused text is reported once
// (debug log and message box) until another text is refused; *refusal
// (may be null) says why.
FilterToken* compile_filter(const char* text, int* count, FilterRefusal* refusal = nullptr);

// 1 or 0 for a truth result, the integer part of a lone value (clamped to
// the int range; NaN gives -1), -1 when the expression cannot be reduced to
// one token.  Callers hide an object for 0 only.
int evaluate_filter(const FilterToken* tokens, int count, const FilterVariables* variables);

// The three reduction steps: each scans the triples once from the left and
// replaces every triple that fits its rule by one token.  The new count.
int reduce_parentheses(FilterToken* tokens, int n);
int reduce_logic(FilterToken* tokens, int n);
int reduce_comparisons(FilterToken* tokens, int n);
