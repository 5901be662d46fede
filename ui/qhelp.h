// The help and information window: help pages and information texts with
// their links.
#pragma once

// Runs the help window modally on topic (an '@' and a name, or "!OBJ1" for
// the information text of the found object) for chart h; changed is set
// when a link changed the chart.  The window's result; -1 when it cannot
// be shown.
int ShowHelp(const char* topic, int h, int* changed);
