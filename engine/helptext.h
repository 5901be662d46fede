// Help topics: the section of the help text that a topic names, or the
// information text last written to the remarks file, copied into
// "temphelp.txt" for the help window.
#pragma once

// Writes the topic ("!OBJ": the remarks file) into "temphelp.txt".  The
// number of lines written that do not start with '@'; 0 for a null topic,
// when the output cannot be made or nothing was found.
int extract_help_topic(const char* topic);
