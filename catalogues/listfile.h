// The list files of the working folder (overlays.nam, marks.nam): fixed
// records with a count line, and editing one field of an overlay record.
#pragma once

// Reads (text starting empty) or writes one field of record index of
// overlays.nam at the column.  0; -1 for an unsupported column, -2 when the
// list cannot be opened, -3 when the index is below -1 or past the records.
int edit_overlay_list_field(char* text, int index, int column);
