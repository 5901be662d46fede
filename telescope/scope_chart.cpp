#include "telescope/scope_chart.h"

namespace {

// The handle of the first chart of the chart table.
int first_chart() { return 0; }

const ScopeChart* in_use = nullptr;

}  // namespace

void register_scope_chart(const ScopeChart* chart) { in_use = chart; }

const ScopeChart& scope_chart() { return in_use ? *in_use : scope_chart_of<first_chart>(); }
