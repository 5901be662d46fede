// Filter expressions (the ASTFILTER setting) as the comet and asteroid
// layers compile and evaluate them.  A text compiles to at most 30 tokens
// or is refused with no tokens, and every evaluation ends with a value for
// any variables, infinities and NaNs included.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/runtime/heap.h"
#include "fuzz/fuzz_support.h"
#include "solar/minor_bodies/orbit_filters.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::enter_work_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzzing::text_of(data, size);
  int count = -1;
  FilterRefusal refusal = FILTER_ACCEPTED;
  FilterToken* tokens = compile_filter(text.c_str(), &count, &refusal);
  if (!tokens) {
    if (count != 0 || refusal == FILTER_ACCEPTED) fuzzing::fail("a refused filter has tokens or no reason");
    return 0;
  }
  if (count < 1 || count > FILTER_MAX_TOKENS) fuzzing::fail("token count out of range");
  for (int k = 0; k < count; ++k) {
    const uint8_t kind = tokens[k].kind;
    const bool known = kind < FILTER_VARIABLE_COUNT || kind == FILTER_VALUE || (kind && std::string("<>=|&()").find(static_cast<char>(kind)) != std::string::npos);
    if (!known) fuzzing::fail("a token of an unknown kind");
    if (kind == FILTER_VALUE && !std::isfinite(tokens[k].value)) fuzzing::fail("a number that is not finite");
  }
  const double inf = std::numeric_limits<double>::infinity();
  const FilterVariables sets[] = {
      {{2.5, 0.1, 10.0, 2.25, 1.5, 180.0, 20.0}},
      {{0.0, 1.0, 0.0, 0.5, 0.0, 0.0, -90.0}},
      {{inf, -inf, NAN, 1e300, -1e300, 360.0, 90.0}},
  };
  for (const FilterVariables& v : sets) {
    const int result = evaluate_filter(tokens, count, &v);
    (void)result;
  }
  MEM_FREE(tokens);
  return 0;
}
