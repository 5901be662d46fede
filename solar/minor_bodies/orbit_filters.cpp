// The filter expressions of ASTFILTER: compiling, reducing and evaluating them.
#include "solar/minor_bodies/orbit_filters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/runtime/heap.h"
#include "engine/runtime/trace.h"
#include "engine/services/ui_services.h"
#include "engine/text/language_texts.h"
#include "engine/text/text_ids.h"
#include "ephix/angles.h"
#include "ephix/orbits.h"

namespace {

constexpr const char* kMessageTitle = "ZORVA";

// ---------------------------------------------------------------- compiling

bool is_operator(char c) { return c != '\0' && std::strchr("<>=|&()", c) != nullptr; }

// Reads a decimal number at text: an optional '-', digits with at most one
// '.', at least one digit, and an exponent when digits follow its 'e' (and
// sign).  The characters used go to *used; false for anything else, a
// hexadecimal number ("0x...") or a value that is not finite.
bool read_number(const char* text, double* value, int* used) {
  const char* p = text;
  if (*p == '-') ++p;
  int digits = 0;
  while (*p >= '0' && *p <= '9') ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p, ++digits;
  }
  if (digits == 0) return false;
  if (*p == 'x' || *p == 'X') return false;  // "0x1f"
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (*q >= '0' && *q <= '9') {
      while (*q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  const std::string number(text, p);
  const double v = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(v)) return false;
  *value = v;
  *used = static_cast<int>(p - text);
  return true;
}

FilterRefusal tokenize(const char* text, std::vector<FilterToken>& tokens) {
  const char* p = text;
  while (*p) {
    const char c = *p;
    // Blanks, and the line end a settings line may bring along.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++p;
      continue;
    }
    if (tokens.size() >= FILTER_MAX_TOKENS) return FILTER_TOO_MANY_TOKENS;
    if (is_operator(c)) {
      tokens.push_back({static_cast<uint8_t>(c), 0.0});
      ++p;
    } else if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
      double value = 0.0;
      int used = 0;
      if (!read_number(p, &value, &used)) return FILTER_BAD_NUMBER;
      tokens.push_back({FILTER_VALUE, value});
      p += used;
    } else if (const char* letter = std::strchr(FILTER_VARIABLE_LETTERS, c)) {
      tokens.push_back({static_cast<uint8_t>(letter - FILTER_VARIABLE_LETTERS), 0.0});
      ++p;
    } else {
      return FILTER_UNKNOWN_CHARACTER;
    }
  }
  return tokens.empty() ? FILTER_EMPTY : FILTER_ACCEPTED;
}

// The last text refused, so that a filter compiled for every drawing pass
// is reported once.
std::string last_refused_filter;

void report_refusal(const char* text, FilterRefusal refusal) {
  if (last_refused_filter == text) return;
  last_refused_filter = text;
  const char* why = get_text_ptr(TEXT_FILTER_REFUSALS_FIRST - 1 + static_cast<int>(refusal));
  const auto message = format_text(2241, "%s %s", text, why ? why : "");
  debug_log("ASTFILTER '%s' refused (%d); the filter is off\n", text, static_cast<int>(refusal));
  if (message) ShowMessageBox(kMessageTitle, message->c_str());
}

// ---------------------------------------------------------------- reducing

// The one scan that every reduction step makes: at each k = 1 .. n - 2 the
// rule may turn tokens k - 1, k, k + 1 into one token at k - 1.
template <typename Rule>
int reduce_triples(FilterToken* tokens, int n, Rule rule) {
  for (int k = 1; k <= n - 2; ++k) {
    FilterToken merged;
    if (!rule(tokens[k - 1], tokens[k], tokens[k + 1], &merged)) continue;
    tokens[k - 1] = merged;
    std::memmove(tokens + k, tokens + k + 2, sizeof(FilterToken) * static_cast<size_t>(n - k - 2));
    n -= 2;
  }
  return n;
}

int integer_part(double value) {
  if (std::isnan(value)) return -1;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

void orbit_filter_variables(const OrbitElements* orbit, double distance, const double place[2],
                            FilterVariables* out) {
  out->values[0] = orbit->semimajor_axis;
  out->values[1] = orbit->eccentricity;
  out->values[2] = orbit->inclination * angles::DEGREES_PER_RADIAN;
  out->values[3] = orbit->perihelion_distance;
  out->values[4] = distance;
  out->values[5] = angles::wrap_360(-place[0] * angles::DEGREES_PER_RADIAN);
  out->values[6] = place[1] * angles::DEGREES_PER_RADIAN;
}

FilterToken* compile_filter(const char* text, int* count, FilterRefusal* refusal) {
  *count = 0;
  std::vector<FilterToken> tokens;
  const FilterRefusal result = text ? tokenize(text, tokens) : FILTER_EMPTY;
  if (refusal) *refusal = result;
  if (result != FILTER_ACCEPTED) {
    report_refusal(text ? text : "", result);
    return nullptr;
  }
  // One spare token behind the expression.
  auto* block = static_cast<FilterToken*>(MUST_FMALLOC(static_cast<uint32_t>(sizeof(FilterToken) * (tokens.size() + 1))));
  if (!block) return nullptr;
  std::copy(tokens.begin(), tokens.end(), block);
  block[tokens.size()] = FilterToken{0, 0.0};
  *count = static_cast<int>(tokens.size());
  return block;
}

int reduce_parentheses(FilterToken* tokens, int n) {
  return reduce_triples(tokens, n, [](const FilterToken& a, const FilterToken& b, const FilterToken& c,
                                      FilterToken* out) {
    if (a.kind != '(' || c.kind != ')') return false;
    *out = b;
    return true;
  });
}

int reduce_logic(FilterToken* tokens, int n) {
  return reduce_triples(tokens, n, [](const FilterToken& a, const FilterToken& b, const FilterToken& c,
                                      FilterToken* out) {
    if (a.kind != FILTER_TRUTH || c.kind != FILTER_TRUTH) return false;
    bool result;
    if (b.kind == '&') result = a.value != 0.0 && c.value != 0.0;
    else if (b.kind == '|') result = a.value != 0.0 || c.value != 0.0;
    else return false;
    *out = FilterToken{FILTER_TRUTH, result ? 1.0 : 0.0};
    return true;
  });
}

int reduce_comparisons(FilterToken* tokens, int n) {
  return reduce_triples(tokens, n, [](const FilterToken& a, const FilterToken& b, const FilterToken& c,
                                      FilterToken* out) {
    if (a.kind != FILTER_VALUE || c.kind != FILTER_VALUE) return false;
    bool result;
    if (b.kind == '<') result = a.value < c.value;
    else if (b.kind == '>') result = a.value > c.value;
    else if (b.kind == '=') result = a.value == c.value;
    else return false;
    *out = FilterToken{FILTER_TRUTH, result ? 1.0 : 0.0};
    return true;
  });
}

int evaluate_filter(const FilterToken* tokens, int count, const FilterVariables* variables) {
  if (!tokens || count <= 0 || count > FILTER_MAX_TOKENS) return -1;
  FilterToken work[FILTER_MAX_TOKENS];
  for (int k = 0; k < count; ++k) {
    work[k] = tokens[k];
    if (work[k].kind < FILTER_VARIABLE_COUNT) work[k] = FilterToken{FILTER_VALUE, variables->values[work[k].kind]};
  }
  int n = count;
  // Every round takes away at least two tokens or ends, so this ends within
  // count / 2 rounds.
  while (n > 1) {
    int m = reduce_parentheses(work, n);
    if (m == n) m = reduce_logic(work, n);
    if (m == n) m = reduce_comparisons(work, n);
    if (m == n) return -1;
    n = m;
  }
  return integer_part(work[0].value);
}
