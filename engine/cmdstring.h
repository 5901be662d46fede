// Command strings: the part after "//" of a link in an information text, a
// ';'-separated run of tokens that set the chart's time or centre directly
// or call the command executor.
#pragma once

struct CHART_INFO;

// Runs the command string against the chart.  0 when nothing needs to be
// redrawn, else the executor's result of the last command run.
int run_command_string(CHART_INFO* chart, const char* text);
