// Help topics: the section of the help text that a topic names, or the
// information text last written to the remarks file, copied into
// "temphelp.txt" for the help window.
//
// A help text is a list of sections.  A section starts with one or more
// header lines, '~' and a topic name (ended by the line end or by '|', after
// which free text may follow); its body runs to the next '~' line.  Body
// lines starting with ';' are comments; lines starting with '@' are drawing
// lines of the help window and are not counted as text.
#pragma once

#include <cstdio>

// Writes the topic ("!OBJ": the remarks file) into "temphelp.txt".  The
// number of lines written that do not start with '@'; 0 for a null topic,
// when the output cannot be made or nothing was found.
int extract_help_topic(const char* topic);

// 1 when text starts with topic (letters compared without regard to case)
// and the next character of text is a control character or '|'; else 0.
int help_topic_matches(const char* topic, const char* text);

// Writes the index of the open help file into index_name: one line
// "%6ld %s\n" per header line (its byte offset and the text after the '~').
// The help file is read from where it stands and left rewound.  0; -1 when
// the index cannot be made.
int build_help_index(const char* index_name, std::FILE* help_file);

// Appends "temphelp.txt" to path as plain text: link marks go, and so does
// the command part ("//" on) of each link.  oem_to_ansi converts the text
// from code page 437 to code page 1252 as it goes.  0; -1 when path cannot
// be opened.
int export_help_text(const char* path, int oem_to_ansi);
